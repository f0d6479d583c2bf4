//! A buffered copy of any input value, for representations that must look at
//! a value before they know which type reads it: internally and adjacently
//! tagged enums, untagged enums and flattened fields.

use crate::de::{
    Deserialize, DeserializeSeed, Deserializer, EnumAccess, Error, Expected, MapAccess, SeqAccess,
    Unexpected, VariantAccess, Visitor,
};
use crate::size_hint::cautious;
use core::fmt;
use core::marker::PhantomData;
use std::sync::Arc;

/// One value read from the input, borrowing what the input lent for `'de`.
///
/// Entries keep their input order; strings and bytes the deserializer lent
/// for `'de` stay borrowed (`Str`, `Bytes`). Equality looks through
/// `Shared`.
#[derive(Clone, Debug)]
pub enum Content<'de> {
    Bool(bool),
    U8(u8),
    U16(u16),
    U32(u32),
    U64(u64),
    U128(u128),
    I8(i8),
    I16(i16),
    I32(i32),
    I64(i64),
    I128(i128),
    F32(f32),
    F64(f64),
    Char(char),
    String(String),
    Str(&'de str),
    ByteBuf(Vec<u8>),
    Bytes(&'de [u8]),
    None,
    Some(Box<Content<'de>>),
    Unit,
    Newtype(Box<Content<'de>>),
    Seq(Vec<Content<'de>>),
    Map(Vec<(Content<'de>, Content<'de>)>),
    /// A value held by another buffer as well: what a buffer read by
    /// reference gives to a buffer built from it, so that nested buffers
    /// share their strings and elements instead of copying them. Every
    /// reader reads it as the value it holds.
    #[doc(hidden)]
    Shared(Arc<Content<'de>>),
}

impl<'de> Content<'de> {
    /// The text of a string key, for matching field names.
    pub fn as_str(&self) -> Option<&str> {
        match self {
            Content::String(s) => Some(s),
            Content::Str(s) => Some(s),
            Content::ByteBuf(b) => core::str::from_utf8(b).ok(),
            Content::Bytes(b) => core::str::from_utf8(b).ok(),
            Content::Shared(inner) => inner.as_str(),
            _ => None,
        }
    }

    /// What this value is, for `invalid_type` errors.
    pub fn unexpected(&self) -> Unexpected<'_> {
        match *self {
            Content::Bool(v) => Unexpected::Bool(v),
            Content::U8(v) => Unexpected::Unsigned(u64::from(v)),
            Content::U16(v) => Unexpected::Unsigned(u64::from(v)),
            Content::U32(v) => Unexpected::Unsigned(u64::from(v)),
            Content::U64(v) => Unexpected::Unsigned(v),
            Content::U128(_) | Content::I128(_) => Unexpected::Other("128-bit integer"),
            Content::I8(v) => Unexpected::Signed(i64::from(v)),
            Content::I16(v) => Unexpected::Signed(i64::from(v)),
            Content::I32(v) => Unexpected::Signed(i64::from(v)),
            Content::I64(v) => Unexpected::Signed(v),
            Content::F32(v) => Unexpected::Float(f64::from(v)),
            Content::F64(v) => Unexpected::Float(v),
            Content::Char(v) => Unexpected::Char(v),
            Content::String(ref v) => Unexpected::Str(v),
            Content::Str(v) => Unexpected::Str(v),
            Content::ByteBuf(ref v) => Unexpected::Bytes(v),
            Content::Bytes(v) => Unexpected::Bytes(v),
            Content::None | Content::Some(_) => Unexpected::Option,
            Content::Unit => Unexpected::Unit,
            Content::Newtype(_) => Unexpected::NewtypeStruct,
            Content::Seq(_) => Unexpected::Seq,
            Content::Map(_) => Unexpected::Map,
            Content::Shared(ref inner) => inner.unexpected(),
        }
    }
}

/// Buffers whatever the deserializer holds.
impl<'de> Deserialize<'de> for Content<'de> {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        deserializer.__private_deserialize_content()
    }
}

/// Buffers whatever the deserializer holds by visiting it.
pub(crate) fn buffer<'de, D: Deserializer<'de>>(deserializer: D) -> Result<Content<'de>, D::Error> {
    deserializer.deserialize_any(ContentVisitor(PhantomData))
}

struct ContentVisitor<'de>(PhantomData<Content<'de>>);

macro_rules! buffer_scalars {
    ($($method:ident($ty:ty) => $variant:ident,)*) => {$(
        fn $method<E: Error>(self, v: $ty) -> Result<Content<'de>, E> {
            Ok(Content::$variant(v))
        }
    )*};
}

impl<'de> Visitor<'de> for ContentVisitor<'de> {
    type Value = Content<'de>;

    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str("any value")
    }

    buffer_scalars! {
        visit_bool(bool) => Bool,
        visit_i8(i8) => I8,
        visit_i16(i16) => I16,
        visit_i32(i32) => I32,
        visit_i64(i64) => I64,
        visit_i128(i128) => I128,
        visit_u8(u8) => U8,
        visit_u16(u16) => U16,
        visit_u32(u32) => U32,
        visit_u64(u64) => U64,
        visit_u128(u128) => U128,
        visit_f32(f32) => F32,
        visit_f64(f64) => F64,
        visit_char(char) => Char,
        visit_string(String) => String,
        visit_borrowed_str(&'de str) => Str,
        visit_byte_buf(Vec<u8>) => ByteBuf,
        visit_borrowed_bytes(&'de [u8]) => Bytes,
    }

    fn visit_str<E: Error>(self, v: &str) -> Result<Content<'de>, E> {
        Ok(Content::String(v.to_owned()))
    }
    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Content<'de>, E> {
        Ok(Content::ByteBuf(v.to_vec()))
    }
    fn visit_unit<E: Error>(self) -> Result<Content<'de>, E> {
        Ok(Content::Unit)
    }
    fn visit_none<E: Error>(self) -> Result<Content<'de>, E> {
        Ok(Content::None)
    }
    fn visit_some<D: Deserializer<'de>>(self, deserializer: D) -> Result<Content<'de>, D::Error> {
        Content::deserialize(deserializer).map(|v| Content::Some(Box::new(v)))
    }
    fn visit_newtype_struct<D: Deserializer<'de>>(
        self,
        deserializer: D,
    ) -> Result<Content<'de>, D::Error> {
        Content::deserialize(deserializer).map(|v| Content::Newtype(Box::new(v)))
    }
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Content<'de>, A::Error> {
        let mut items = Vec::with_capacity(cautious::<Content<'de>>(seq.size_hint()));
        while let Some(item) = seq.next_element()? {
            items.push(item);
        }
        Ok(Content::Seq(items))
    }
    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Content<'de>, A::Error> {
        let mut entries =
            Vec::with_capacity(cautious::<(Content<'de>, Content<'de>)>(map.size_hint()));
        while let Some(entry) = map.next_entry()? {
            entries.push(entry);
        }
        Ok(Content::Map(entries))
    }
    /// An enum is kept as the one-entry map `{variant: content}`, which the
    /// content deserializers read back as that variant.
    fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<Content<'de>, A::Error> {
        let (variant, access) = data.variant::<Content<'de>>()?;
        let value = access.newtype_variant::<Content<'de>>()?;
        Ok(Content::Map(vec![(variant, value)]))
    }
}

/// The expectation of a sequence whose reader stopped before its end.
struct ExpectedInSeq(usize);

impl Expected for ExpectedInSeq {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        if self.0 == 1 {
            formatter.write_str("1 element in sequence")
        } else {
            write!(formatter, "{} elements in sequence", self.0)
        }
    }
}

/// The expectation of a map whose reader stopped before its end.
struct ExpectedInMap(usize);

impl Expected for ExpectedInMap {
    fn fmt(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        if self.0 == 1 {
            formatter.write_str("1 element in map")
        } else {
            write!(formatter, "{} elements in map", self.0)
        }
    }
}

/// Reads a buffered value back, owning it: the value's strings are handed
/// over (`visit_string`) or lent for `'de` when they were borrowed.
pub struct ContentDeserializer<'de, E> {
    content: Content<'de>,
    error: PhantomData<E>,
}

impl<'de, E> ContentDeserializer<'de, E> {
    /// Reads `content`.
    pub fn new(content: Content<'de>) -> Self {
        ContentDeserializer {
            content,
            error: PhantomData,
        }
    }
}

/// A buffered value (owned) or a reference to one: the seq, map and variant
/// readers below serve both, handing each item to the matching deserializer.
pub(crate) trait Buffered<'de, E> {
    /// The deserializer that reads this item.
    type Reader: Deserializer<'de, Error = E>;
    /// The item (what it holds, if shared), to look at before it is read.
    fn content(&self) -> &Content<'de>;
    /// Reads the item.
    fn reader(self) -> Self::Reader;
}

impl<'de, E: Error> Buffered<'de, E> for Content<'de> {
    type Reader = ContentDeserializer<'de, E>;
    fn content(&self) -> &Content<'de> {
        self.resolve()
    }
    fn reader(self) -> ContentDeserializer<'de, E> {
        ContentDeserializer::new(self)
    }
}

impl<'a, 'de, E: Error> Buffered<'de, E> for &'a Content<'de> {
    type Reader = ContentRefDeserializer<'a, 'de, E>;
    fn content(&self) -> &Content<'de> {
        self.resolve()
    }
    fn reader(self) -> ContentRefDeserializer<'a, 'de, E> {
        ContentRefDeserializer::new(self)
    }
}

fn visit_content_seq<'de, I, V, E>(iter: I, visitor: V) -> Result<V::Value, E>
where
    I: ExactSizeIterator,
    I::Item: Buffered<'de, E>,
    V: Visitor<'de>,
    E: Error,
{
    let len = iter.len();
    let mut seq = SeqDeserializer::<_, E> {
        iter,
        count: 0,
        error: PhantomData,
    };
    let value = visitor.visit_seq(&mut seq)?;
    if seq.iter.len() == 0 {
        Ok(value)
    } else {
        Err(E::invalid_length(len, &ExpectedInSeq(seq.count)))
    }
}

fn visit_content_map<'de, I, C, V, E>(iter: I, visitor: V) -> Result<V::Value, E>
where
    I: ExactSizeIterator<Item = (C, C)>,
    C: Buffered<'de, E>,
    V: Visitor<'de>,
    E: Error,
{
    let len = iter.len();
    let mut map = MapDeserializer::<_, _, E> {
        iter,
        value: None,
        count: 0,
        error: PhantomData,
    };
    let value = visitor.visit_map(&mut map)?;
    if map.iter.len() == 0 {
        Ok(value)
    } else {
        Err(E::invalid_length(len, &ExpectedInMap(map.count)))
    }
}

impl<'de, E: Error> ContentDeserializer<'de, E> {
    fn invalid_type(self, exp: &dyn Expected) -> E {
        E::invalid_type(self.content.unexpected(), exp)
    }
}

/// Reads shared content with the same method: by value once no other buffer
/// holds it, else by reference.
macro_rules! read_shared {
    ($shared:expr, $method:ident($($arg:expr),*)) => {
        match Arc::try_unwrap($shared) {
            Ok(content) => ContentDeserializer::new(content).$method($($arg),*),
            Err(shared) => ContentRefDeserializer::new(&shared).$method($($arg),*),
        }
    };
}

impl<'de, E: Error> Deserializer<'de> for ContentDeserializer<'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::Bool(v) => visitor.visit_bool(v),
            Content::U8(v) => visitor.visit_u8(v),
            Content::U16(v) => visitor.visit_u16(v),
            Content::U32(v) => visitor.visit_u32(v),
            Content::U64(v) => visitor.visit_u64(v),
            Content::U128(v) => visitor.visit_u128(v),
            Content::I8(v) => visitor.visit_i8(v),
            Content::I16(v) => visitor.visit_i16(v),
            Content::I32(v) => visitor.visit_i32(v),
            Content::I64(v) => visitor.visit_i64(v),
            Content::I128(v) => visitor.visit_i128(v),
            Content::F32(v) => visitor.visit_f32(v),
            Content::F64(v) => visitor.visit_f64(v),
            Content::Char(v) => visitor.visit_char(v),
            Content::String(v) => visitor.visit_string(v),
            Content::Str(v) => visitor.visit_borrowed_str(v),
            Content::ByteBuf(v) => visitor.visit_byte_buf(v),
            Content::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Content::Unit => visitor.visit_unit(),
            Content::None => visitor.visit_none(),
            Content::Some(v) => visitor.visit_some(ContentDeserializer::new(*v)),
            Content::Newtype(v) => visitor.visit_newtype_struct(ContentDeserializer::new(*v)),
            Content::Seq(v) => visit_content_seq(v.into_iter(), visitor),
            Content::Map(v) => visit_content_map(v.into_iter(), visitor),
            Content::Shared(v) => read_shared!(v, deserialize_any(visitor)),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::None => visitor.visit_none(),
            Content::Some(v) => visitor.visit_some(ContentDeserializer::new(*v)),
            Content::Unit => visitor.visit_unit(),
            Content::Shared(v) => read_shared!(v, deserialize_option(visitor)),
            _ => visitor.visit_some(self),
        }
    }

    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::Unit => visitor.visit_unit(),
            // An empty map is what a unit struct becomes once a tag is
            // taken out of it.
            Content::Map(ref v) if v.is_empty() => visitor.visit_unit(),
            Content::Shared(v) => read_shared!(v, deserialize_unit(visitor)),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        self.deserialize_unit(visitor)
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        match self.content {
            Content::Newtype(v) => visitor.visit_newtype_struct(ContentDeserializer::new(*v)),
            Content::Shared(v) => read_shared!(v, deserialize_newtype_struct(name, visitor)),
            _ => visitor.visit_newtype_struct(self),
        }
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let (variant, value) = match self.content {
            Content::Shared(v) => {
                return read_shared!(v, deserialize_enum(name, variants, visitor))
            }
            Content::Map(entries) => {
                let mut iter = entries.into_iter();
                let (variant, value) = match iter.next() {
                    Some(entry) => entry,
                    None => {
                        return Err(E::invalid_value(Unexpected::Map, &"map with a single key"))
                    }
                };
                if iter.next().is_some() {
                    return Err(E::invalid_value(Unexpected::Map, &"map with a single key"));
                }
                (variant, Some(value))
            }
            s @ Content::String(_) | s @ Content::Str(_) => (s, None),
            other => {
                return Err(E::invalid_type(other.unexpected(), &"string or map"));
            }
        };
        visitor.visit_enum(EnumDeserializer {
            variant,
            value,
            error: PhantomData,
        })
    }

    fn deserialize_identifier<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match self.content {
            Content::String(v) => visitor.visit_string(v),
            Content::Str(v) => visitor.visit_borrowed_str(v),
            Content::ByteBuf(v) => visitor.visit_byte_buf(v),
            Content::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Content::U8(v) => visitor.visit_u8(v),
            Content::U16(v) => visitor.visit_u16(v),
            Content::U32(v) => visitor.visit_u32(v),
            Content::U64(v) => visitor.visit_u64(v),
            Content::Shared(v) => read_shared!(v, deserialize_identifier(visitor)),
            _ => Err(self.invalid_type(&visitor)),
        }
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        drop(self);
        visitor.visit_unit()
    }

    /// The content itself, which needs no copy.
    fn __private_deserialize_content(self) -> Result<Content<'de>, E> {
        Ok(self.content)
    }
}

/// Reads a buffered value back by reference, so that one buffer can be
/// tried against several types in turn (untagged enums).
pub struct ContentRefDeserializer<'a, 'de, E> {
    content: &'a Content<'de>,
    error: PhantomData<E>,
}

impl<'a, 'de, E> ContentRefDeserializer<'a, 'de, E> {
    /// Reads `content`.
    pub fn new(content: &'a Content<'de>) -> Self {
        ContentRefDeserializer {
            content,
            error: PhantomData,
        }
    }
}

// By hand: a derive would require `E: Copy`.
impl<E> Clone for ContentRefDeserializer<'_, '_, E> {
    fn clone(&self) -> Self {
        *self
    }
}

impl<E> Copy for ContentRefDeserializer<'_, '_, E> {}

impl<'a, 'de, E: Error> Deserializer<'de> for ContentRefDeserializer<'a, 'de, E> {
    type Error = E;

    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match *self.content {
            Content::Bool(v) => visitor.visit_bool(v),
            Content::U8(v) => visitor.visit_u8(v),
            Content::U16(v) => visitor.visit_u16(v),
            Content::U32(v) => visitor.visit_u32(v),
            Content::U64(v) => visitor.visit_u64(v),
            Content::U128(v) => visitor.visit_u128(v),
            Content::I8(v) => visitor.visit_i8(v),
            Content::I16(v) => visitor.visit_i16(v),
            Content::I32(v) => visitor.visit_i32(v),
            Content::I64(v) => visitor.visit_i64(v),
            Content::I128(v) => visitor.visit_i128(v),
            Content::F32(v) => visitor.visit_f32(v),
            Content::F64(v) => visitor.visit_f64(v),
            Content::Char(v) => visitor.visit_char(v),
            Content::String(ref v) => visitor.visit_str(v),
            Content::Str(v) => visitor.visit_borrowed_str(v),
            Content::ByteBuf(ref v) => visitor.visit_bytes(v),
            Content::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Content::Unit => visitor.visit_unit(),
            Content::None => visitor.visit_none(),
            Content::Some(ref v) => visitor.visit_some(ContentRefDeserializer::new(v)),
            Content::Newtype(ref v) => visitor.visit_newtype_struct(ContentRefDeserializer::new(v)),
            Content::Seq(ref v) => visit_content_seq(v.iter(), visitor),
            Content::Map(ref v) => visit_map_ref(v, visitor),
            Content::Shared(ref v) => ContentRefDeserializer::new(v).deserialize_any(visitor),
        }
    }

    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match *self.content {
            Content::None => visitor.visit_none(),
            Content::Some(ref v) => visitor.visit_some(ContentRefDeserializer::new(v)),
            Content::Unit => visitor.visit_unit(),
            Content::Shared(ref v) => ContentRefDeserializer::new(v).deserialize_option(visitor),
            _ => visitor.visit_some(self),
        }
    }

    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match *self.content {
            Content::Unit => visitor.visit_unit(),
            Content::Map(ref v) if v.is_empty() => visitor.visit_unit(),
            Content::Shared(ref v) => ContentRefDeserializer::new(v).deserialize_unit(visitor),
            _ => self.deserialize_any(visitor),
        }
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        self.deserialize_unit(visitor)
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        match *self.content {
            Content::Newtype(ref v) => visitor.visit_newtype_struct(ContentRefDeserializer::new(v)),
            Content::Shared(ref v) => {
                ContentRefDeserializer::new(v).deserialize_newtype_struct(name, visitor)
            }
            _ => visitor.visit_newtype_struct(self),
        }
    }

    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let (variant, value) = match *self.content {
            Content::Shared(ref v) => {
                return ContentRefDeserializer::new(v).deserialize_enum(name, variants, visitor)
            }
            Content::Map(ref entries) => match entries.as_slice() {
                [(variant, value)] => (variant, Some(value)),
                _ => {
                    return Err(E::invalid_value(Unexpected::Map, &"map with a single key"));
                }
            },
            ref s @ Content::String(_) | ref s @ Content::Str(_) => (s, None),
            ref other => {
                return Err(E::invalid_type(other.unexpected(), &"string or map"));
            }
        };
        visitor.visit_enum(EnumDeserializer {
            variant,
            value,
            error: PhantomData,
        })
    }

    fn deserialize_identifier<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        match *self.content {
            Content::String(ref v) => visitor.visit_str(v),
            Content::Str(v) => visitor.visit_borrowed_str(v),
            Content::ByteBuf(ref v) => visitor.visit_bytes(v),
            Content::Bytes(v) => visitor.visit_borrowed_bytes(v),
            Content::U8(v) => visitor.visit_u8(v),
            Content::U16(v) => visitor.visit_u16(v),
            Content::U32(v) => visitor.visit_u32(v),
            Content::U64(v) => visitor.visit_u64(v),
            Content::Shared(ref v) => {
                ContentRefDeserializer::new(v).deserialize_identifier(visitor)
            }
            ref other => Err(E::invalid_type(other.unexpected(), &visitor)),
        }
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    /// The content, sharing what it holds rather than copying it: a type
    /// that buffers its input and is read from here (an untagged enum
    /// inside another) would otherwise copy the buffer at every level.
    fn __private_deserialize_content(self) -> Result<Content<'de>, E> {
        Ok(self.content.share())
    }
}

/// Reads buffered entries by reference, as `(key, value)` pairs of references.
fn visit_map_ref<'a, 'de, V, E>(
    entries: &'a [(Content<'de>, Content<'de>)],
    visitor: V,
) -> Result<V::Value, E>
where
    V: Visitor<'de>,
    E: Error,
{
    visit_content_map(entries.iter().map(|(key, value)| (key, value)), visitor)
}

struct SeqDeserializer<I, E> {
    iter: I,
    count: usize,
    error: PhantomData<E>,
}

impl<'de, I, E> SeqAccess<'de> for SeqDeserializer<I, E>
where
    I: ExactSizeIterator,
    I::Item: Buffered<'de, E>,
    E: Error,
{
    type Error = E;
    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        seed: T,
    ) -> Result<Option<T::Value>, E> {
        match self.iter.next() {
            Some(item) => {
                self.count += 1;
                seed.deserialize(item.reader()).map(Some)
            }
            None => Ok(None),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

struct MapDeserializer<I, C, E> {
    iter: I,
    value: Option<C>,
    count: usize,
    error: PhantomData<E>,
}

impl<'de, I, C, E> MapAccess<'de> for MapDeserializer<I, C, E>
where
    I: ExactSizeIterator<Item = (C, C)>,
    C: Buffered<'de, E>,
    E: Error,
{
    type Error = E;
    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        match self.iter.next() {
            Some((key, value)) => {
                self.count += 1;
                self.value = Some(value);
                seed.deserialize(key.reader()).map(Some)
            }
            None => Ok(None),
        }
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.value.take() {
            Some(value) => seed.deserialize(value.reader()),
            None => Err(E::custom("a map value was read before its key")),
        }
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.iter.len())
    }
}

/// A variant read from a buffered `{variant: content}` map or bare name,
/// owned or by reference.
pub(crate) struct EnumDeserializer<C, E> {
    pub(crate) variant: C,
    pub(crate) value: Option<C>,
    pub(crate) error: PhantomData<E>,
}

impl<'de, C: Buffered<'de, E>, E: Error> EnumAccess<'de> for EnumDeserializer<C, E> {
    type Error = E;
    type Variant = VariantDeserializer<C, E>;
    fn variant_seed<V: DeserializeSeed<'de>>(
        self,
        seed: V,
    ) -> Result<(V::Value, VariantDeserializer<C, E>), E> {
        let variant = seed.deserialize(self.variant.reader())?;
        Ok((
            variant,
            VariantDeserializer {
                value: self.value,
                error: PhantomData,
            },
        ))
    }
}

pub(crate) struct VariantDeserializer<C, E> {
    value: Option<C>,
    error: PhantomData<E>,
}

impl<'de, C: Buffered<'de, E>, E: Error> VariantAccess<'de> for VariantDeserializer<C, E> {
    type Error = E;
    fn unit_variant(self) -> Result<(), E> {
        match self.value.as_ref().map(C::content) {
            None | Some(Content::Unit) => Ok(()),
            Some(other) => Err(E::invalid_type(other.unexpected(), &"unit variant")),
        }
    }
    fn newtype_variant_seed<T: DeserializeSeed<'de>>(self, seed: T) -> Result<T::Value, E> {
        match self.value {
            Some(value) => seed.deserialize(value.reader()),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"newtype variant")),
        }
    }
    // The readers visit a buffered sequence or map as one, which is what a
    // tuple or struct variant's visitor asks for.
    fn tuple_variant<V: Visitor<'de>>(self, _len: usize, visitor: V) -> Result<V::Value, E> {
        match self.value {
            Some(value) if matches!(value.content(), Content::Seq(_)) => {
                value.reader().deserialize_any(visitor)
            }
            Some(other) => Err(E::invalid_type(
                other.content().unexpected(),
                &"tuple variant",
            )),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"tuple variant")),
        }
    }
    fn struct_variant<V: Visitor<'de>>(
        self,
        _fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        match self.value {
            Some(value) if matches!(value.content(), Content::Map(_) | Content::Seq(_)) => {
                value.reader().deserialize_any(visitor)
            }
            Some(other) => Err(E::invalid_type(
                other.content().unexpected(),
                &"struct variant",
            )),
            None => Err(E::invalid_type(Unexpected::UnitVariant, &"struct variant")),
        }
    }
}
