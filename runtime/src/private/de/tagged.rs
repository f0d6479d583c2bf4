//! Visitors and seeds of the tagged and untagged enum representations.

use super::content::Content;
use crate::de::{
    Deserialize, DeserializeSeed, Deserializer, EnumAccess, Error, IgnoredAny, MapAccess,
    SeqAccess, Unexpected, VariantAccess, Visitor,
};
use crate::size_hint::cautious;
use core::fmt;
use core::marker::PhantomData;

/// Reads an internally tagged enum: the value under the tag key as `T`,
/// and every other entry, in order, as buffered content for the variant.
pub struct TaggedContentVisitor<'de, T> {
    tag_name: &'static str,
    expecting: &'static str,
    value: PhantomData<(T, Content<'de>)>,
}

impl<'de, T> TaggedContentVisitor<'de, T> {
    /// Looks for the key `tag_name`; `expecting` describes the enum.
    pub fn new(tag_name: &'static str, expecting: &'static str) -> Self {
        TaggedContentVisitor {
            tag_name,
            expecting,
            value: PhantomData,
        }
    }
}

impl<'de, T: Deserialize<'de>> Visitor<'de> for TaggedContentVisitor<'de, T> {
    type Value = (T, Content<'de>);

    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        formatter.write_str(self.expecting)
    }

    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<Self::Value, A::Error> {
        let mut tag = None;
        let mut rest =
            Vec::with_capacity(cautious::<(Content<'de>, Content<'de>)>(map.size_hint()));
        while let Some(key) = map.next_key::<Content<'de>>()? {
            if key.as_str() == Some(self.tag_name) {
                if tag.is_some() {
                    return Err(A::Error::duplicate_field(self.tag_name));
                }
                tag = Some(map.next_value::<T>()?);
            } else {
                let value = map.next_value::<Content<'de>>()?;
                rest.push((key, value));
            }
        }
        match tag {
            Some(tag) => Ok((tag, Content::Map(rest))),
            None => Err(A::Error::missing_field(self.tag_name)),
        }
    }

    /// The sequence form: the tag first, then the variant's fields.
    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<Self::Value, A::Error> {
        let tag = match seq.next_element::<T>()? {
            Some(tag) => tag,
            None => return Err(A::Error::missing_field(self.tag_name)),
        };
        let mut rest = Vec::new();
        while let Some(item) = seq.next_element::<Content<'de>>()? {
            rest.push(item);
        }
        Ok((tag, Content::Seq(rest)))
    }
}

/// Reads what is left of an internally tagged unit variant once its tag is
/// taken: an empty map (other keys are ignored), an empty sequence or unit.
pub struct InternallyTaggedUnitVisitor<'a> {
    type_name: &'a str,
    variant_name: &'a str,
}

impl<'a> InternallyTaggedUnitVisitor<'a> {
    /// Reads the unit variant `type_name::variant_name`.
    pub fn new(type_name: &'a str, variant_name: &'a str) -> Self {
        InternallyTaggedUnitVisitor {
            type_name,
            variant_name,
        }
    }
}

impl<'de, 'a> Visitor<'de> for InternallyTaggedUnitVisitor<'a> {
    type Value = ();

    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(
            formatter,
            "unit variant {}::{}",
            self.type_name, self.variant_name
        )
    }

    fn visit_unit<E: Error>(self) -> Result<(), E> {
        Ok(())
    }

    fn visit_map<A: MapAccess<'de>>(self, mut map: A) -> Result<(), A::Error> {
        while map.next_entry::<IgnoredAny, IgnoredAny>()?.is_some() {}
        Ok(())
    }

    fn visit_seq<A: SeqAccess<'de>>(self, mut seq: A) -> Result<(), A::Error> {
        match seq.next_element::<IgnoredAny>()? {
            None => Ok(()),
            Some(_) => Err(A::Error::invalid_length(
                1 + count_rest(&mut seq)?,
                &"an empty sequence",
            )),
        }
    }
}

fn count_rest<'de, A: SeqAccess<'de>>(seq: &mut A) -> Result<usize, A::Error> {
    let mut n = 0;
    while seq.next_element::<IgnoredAny>()?.is_some() {
        n += 1;
    }
    Ok(n)
}

/// Reads an untagged unit variant: unit, or an absent optional value.
pub struct UntaggedUnitVisitor<'a> {
    type_name: &'a str,
    variant_name: &'a str,
}

impl<'a> UntaggedUnitVisitor<'a> {
    /// Reads the unit variant `type_name::variant_name`.
    pub fn new(type_name: &'a str, variant_name: &'a str) -> Self {
        UntaggedUnitVisitor {
            type_name,
            variant_name,
        }
    }
}

impl<'de, 'a> Visitor<'de> for UntaggedUnitVisitor<'a> {
    type Value = ();

    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(
            formatter,
            "unit variant {}::{}",
            self.type_name, self.variant_name
        )
    }

    fn visit_unit<E: Error>(self) -> Result<(), E> {
        Ok(())
    }

    fn visit_none<E: Error>(self) -> Result<(), E> {
        Ok(())
    }
}

/// A key of an adjacently tagged enum under `deny_unknown_fields`.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum TagOrContentField {
    /// The tag key.
    Tag,
    /// The content key.
    Content,
}

/// Reads a key that must be the tag or the content key.
pub struct TagOrContentFieldVisitor {
    /// The tag key.
    pub tag: &'static str,
    /// The content key.
    pub content: &'static str,
}

impl<'de> DeserializeSeed<'de> for TagOrContentFieldVisitor {
    type Value = TagOrContentField;
    fn deserialize<D: Deserializer<'de>>(self, deserializer: D) -> Result<Self::Value, D::Error> {
        deserializer.deserialize_identifier(self)
    }
}

impl<'de> Visitor<'de> for TagOrContentFieldVisitor {
    type Value = TagOrContentField;

    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(formatter, "{:?} or {:?}", self.tag, self.content)
    }

    fn visit_u64<E: Error>(self, v: u64) -> Result<Self::Value, E> {
        match v {
            0 => Ok(TagOrContentField::Tag),
            1 => Ok(TagOrContentField::Content),
            _ => Err(E::invalid_value(Unexpected::Unsigned(v), &self)),
        }
    }

    fn visit_str<E: Error>(self, v: &str) -> Result<Self::Value, E> {
        tag_or_content(self.tag, self.content, v.as_bytes()).ok_or_else(|| {
            E::custom(format_args!(
                "unknown field `{}`, expected `{}` or `{}`",
                v, self.tag, self.content
            ))
        })
    }

    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Self::Value, E> {
        tag_or_content(self.tag, self.content, v)
            .ok_or_else(|| E::invalid_value(Unexpected::Bytes(v), &self))
    }
}

/// Which of the two keys `key` is, if either.
fn tag_or_content(tag: &str, content: &str, key: &[u8]) -> Option<TagOrContentField> {
    if key == tag.as_bytes() {
        Some(TagOrContentField::Tag)
    } else if key == content.as_bytes() {
        Some(TagOrContentField::Content)
    } else {
        None
    }
}

/// A key of an adjacently tagged enum that accepts other keys.
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub enum TagContentOtherField {
    /// The tag key.
    Tag,
    /// The content key.
    Content,
    /// Any other key; its value is skipped.
    Other,
}

/// Reads a key as the tag key, the content key, or some other key.
pub struct TagContentOtherFieldVisitor {
    /// The tag key.
    pub tag: &'static str,
    /// The content key.
    pub content: &'static str,
}

impl<'de> DeserializeSeed<'de> for TagContentOtherFieldVisitor {
    type Value = TagContentOtherField;
    fn deserialize<D: Deserializer<'de>>(self, deserializer: D) -> Result<Self::Value, D::Error> {
        deserializer.deserialize_identifier(self)
    }
}

impl<'de> Visitor<'de> for TagContentOtherFieldVisitor {
    type Value = TagContentOtherField;

    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(
            formatter,
            "{:?}, {:?}, or other ignored fields",
            self.tag, self.content
        )
    }

    fn visit_u64<E: Error>(self, v: u64) -> Result<Self::Value, E> {
        Ok(match v {
            0 => TagContentOtherField::Tag,
            1 => TagContentOtherField::Content,
            _ => TagContentOtherField::Other,
        })
    }

    fn visit_str<E: Error>(self, v: &str) -> Result<Self::Value, E> {
        self.visit_bytes(v.as_bytes())
    }

    fn visit_bytes<E: Error>(self, v: &[u8]) -> Result<Self::Value, E> {
        Ok(match tag_or_content(self.tag, self.content, v) {
            Some(TagOrContentField::Tag) => TagContentOtherField::Tag,
            Some(TagOrContentField::Content) => TagContentOtherField::Content,
            None => TagContentOtherField::Other,
        })
    }

    // Keys of other types cannot be the tag or the content key.
    fn visit_bool<E: Error>(self, _: bool) -> Result<Self::Value, E> {
        Ok(TagContentOtherField::Other)
    }
    fn visit_i64<E: Error>(self, _: i64) -> Result<Self::Value, E> {
        Ok(TagContentOtherField::Other)
    }
    fn visit_f64<E: Error>(self, _: f64) -> Result<Self::Value, E> {
        Ok(TagContentOtherField::Other)
    }
    fn visit_unit<E: Error>(self) -> Result<Self::Value, E> {
        Ok(TagContentOtherField::Other)
    }
}

/// Reads the value under an adjacently tagged enum's tag key: a unit
/// variant whose identifier is read as `F`.
///
/// `enum_name` is for messages only; the input's enum name is not checked.
pub struct AdjacentlyTaggedEnumVariantSeed<F> {
    /// The enum's name, for messages.
    pub enum_name: &'static str,
    /// The variant names.
    pub variants: &'static [&'static str],
    /// The identifier type.
    pub fields_enum: PhantomData<F>,
}

impl<'de, F: Deserialize<'de>> DeserializeSeed<'de> for AdjacentlyTaggedEnumVariantSeed<F> {
    type Value = F;
    fn deserialize<D: Deserializer<'de>>(self, deserializer: D) -> Result<F, D::Error> {
        deserializer.deserialize_enum(
            self.enum_name,
            self.variants,
            AdjacentlyTaggedEnumVariantVisitor {
                enum_name: self.enum_name,
                fields_enum: PhantomData,
            },
        )
    }
}

struct AdjacentlyTaggedEnumVariantVisitor<F> {
    enum_name: &'static str,
    fields_enum: PhantomData<F>,
}

impl<'de, F: Deserialize<'de>> Visitor<'de> for AdjacentlyTaggedEnumVariantVisitor<F> {
    type Value = F;

    fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
        write!(formatter, "variant of enum {}", self.enum_name)
    }

    fn visit_enum<A: EnumAccess<'de>>(self, data: A) -> Result<F, A::Error> {
        let (field, variant) = data.variant::<F>()?;
        variant.unit_variant()?;
        Ok(field)
    }
}
