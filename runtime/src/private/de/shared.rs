//! Buffered content shared between buffers: a buffer read by reference
//! hands its values to the buffers built from it as shared values, which
//! later buffers share in turn, so nesting does not multiply the copies.

use super::content::Content;
use std::sync::Arc;

impl<'de> Content<'de> {
    /// The value itself, looking through sharing.
    pub(crate) fn resolve(&self) -> &Content<'de> {
        let mut content = self;
        while let Content::Shared(inner) = content {
            content = inner;
        }
        content
    }

    /// The same value for another buffer: scalars and borrowed strings are
    /// copied, a shared value is shared again, and anything else is copied
    /// once into shared form.
    pub(crate) fn share(&self) -> Content<'de> {
        match self {
            Content::Shared(inner) => Content::Shared(Arc::clone(inner)),
            Content::String(_)
            | Content::ByteBuf(_)
            | Content::Some(_)
            | Content::Newtype(_)
            | Content::Seq(_)
            | Content::Map(_) => Content::Shared(Arc::new(self.share_parts())),
            scalar => scalar.clone(),
        }
    }

    /// A copy whose parts are shared, so that a buffer built from one of
    /// them shares it rather than copying it again.
    fn share_parts(&self) -> Content<'de> {
        match self {
            Content::Some(v) => Content::Some(Box::new(v.share())),
            Content::Newtype(v) => Content::Newtype(Box::new(v.share())),
            Content::Seq(items) => Content::Seq(items.iter().map(Content::share).collect()),
            Content::Map(entries) => Content::Map(
                entries
                    .iter()
                    .map(|(key, value)| (key.share(), value.share()))
                    .collect(),
            ),
            other => other.clone(),
        }
    }
}

/// Equal values are equal whether shared or not.
impl PartialEq for Content<'_> {
    fn eq(&self, other: &Self) -> bool {
        macro_rules! same {
            ($a:expr, $b:expr; $($variant:ident),*; $($unit:ident),*) => {
                match ($a, $b) {
                    $((Content::$variant(a), Content::$variant(b)) => a == b,)*
                    $((Content::$unit, Content::$unit) => true,)*
                    _ => false,
                }
            };
        }
        same!(
            self.resolve(), other.resolve();
            Bool, U8, U16, U32, U64, U128, I8, I16, I32, I64, I128, F32, F64, Char, String,
            Str, ByteBuf, Bytes, Some, Newtype, Seq, Map;
            None, Unit
        )
    }
}
