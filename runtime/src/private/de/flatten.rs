//! Reading flattened fields back from the entries their struct did not know.

use super::content::{Content, ContentDeserializer, EnumDeserializer};
use crate::de::{DeserializeSeed, Deserializer, Error, MapAccess, Visitor};
use core::marker::PhantomData;

/// A deserializer over the entries a struct with flattened fields collected
/// under keys it did not know, in input order.
///
/// Reading a flattened value takes the entries it uses (their slots become
/// `None`), so that the struct can tell afterwards which were used by no one.
pub struct FlatMapDeserializer<'a, 'de: 'a, E>(
    pub &'a mut Vec<Option<(Content<'de>, Content<'de>)>>,
    pub PhantomData<E>,
);

impl<'a, 'de, E: Error> FlatMapDeserializer<'a, 'de, E> {
    fn map(self, fields: Option<&'static [&'static str]>) -> FlatMapAccess<'a, 'de, E> {
        FlatMapAccess {
            entries: self.0,
            next: 0,
            fields,
            value: None,
            error: PhantomData,
        }
    }

    fn cannot_flatten<T>(what: &str) -> Result<T, E> {
        Err(E::custom(format_args!(
            "can only flatten structs and maps (got {})",
            what
        )))
    }
}

macro_rules! cannot_flatten {
    ($($method:ident => $what:literal,)*) => {$(
        fn $method<V: Visitor<'de>>(self, _: V) -> Result<V::Value, E> {
            Self::cannot_flatten($what)
        }
    )*};
}

impl<'a, 'de, E: Error> Deserializer<'de> for FlatMapDeserializer<'a, 'de, E> {
    type Error = E;

    /// Every entry still held.
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_map(self.map(None))
    }

    fn deserialize_map<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_map(self.map(None))
    }

    /// Only the entries named by `fields`.
    fn deserialize_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        fields: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_map(self.map(Some(fields)))
    }

    /// The first entry whose key names a variant, as that variant.
    fn deserialize_enum<V: Visitor<'de>>(
        self,
        name: &'static str,
        variants: &'static [&'static str],
        visitor: V,
    ) -> Result<V::Value, E> {
        let found = self.0.iter_mut().find(|slot| match slot {
            Some((key, _)) => key.as_str().map_or(false, |key| variants.contains(&key)),
            None => false,
        });
        match found.and_then(Option::take) {
            Some((variant, value)) => visitor.visit_enum(EnumDeserializer::<_, E> {
                variant,
                value: Some(value),
                error: PhantomData,
            }),
            None => Err(E::custom(format_args!(
                "no variant of enum {} found in flattened data",
                name
            ))),
        }
    }

    /// The value if it can be read from the entries held, else `None`
    /// with the entries left as they were.
    fn deserialize_option<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        let mut attempt = self.0.clone();
        match visitor
            .__private_visit_untagged_option(FlatMapDeserializer::<E>(&mut attempt, PhantomData))
        {
            Ok(value) => {
                *self.0 = attempt;
                Ok(value)
            }
            Err(visitor) => visitor.visit_none(),
        }
    }

    fn deserialize_unit<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_unit_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    fn deserialize_newtype_struct<V: Visitor<'de>>(
        self,
        _name: &'static str,
        visitor: V,
    ) -> Result<V::Value, E> {
        visitor.visit_newtype_struct(self)
    }

    fn deserialize_ignored_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, E> {
        visitor.visit_unit()
    }

    cannot_flatten! {
        deserialize_bool => "a boolean",
        deserialize_i8 => "an integer",
        deserialize_i16 => "an integer",
        deserialize_i32 => "an integer",
        deserialize_i64 => "an integer",
        deserialize_i128 => "an integer",
        deserialize_u8 => "an integer",
        deserialize_u16 => "an integer",
        deserialize_u32 => "an integer",
        deserialize_u64 => "an integer",
        deserialize_u128 => "an integer",
        deserialize_f32 => "a float",
        deserialize_f64 => "a float",
        deserialize_char => "a char",
        deserialize_str => "a string",
        deserialize_string => "a string",
        deserialize_bytes => "a byte array",
        deserialize_byte_buf => "a byte array",
        deserialize_seq => "a sequence",
        deserialize_identifier => "an identifier",
    }

    fn deserialize_tuple<V: Visitor<'de>>(self, _: usize, _: V) -> Result<V::Value, E> {
        Self::cannot_flatten("a tuple")
    }

    fn deserialize_tuple_struct<V: Visitor<'de>>(
        self,
        _: &'static str,
        _: usize,
        _: V,
    ) -> Result<V::Value, E> {
        Self::cannot_flatten("a tuple struct")
    }
}

/// The entries still held (all of them, or those named by `fields`),
/// taking each one as its key is read.
struct FlatMapAccess<'a, 'de, E> {
    entries: &'a mut Vec<Option<(Content<'de>, Content<'de>)>>,
    next: usize,
    fields: Option<&'static [&'static str]>,
    value: Option<Content<'de>>,
    error: PhantomData<E>,
}

impl<'a, 'de, E: Error> MapAccess<'de> for FlatMapAccess<'a, 'de, E> {
    type Error = E;

    fn next_key_seed<K: DeserializeSeed<'de>>(&mut self, seed: K) -> Result<Option<K::Value>, E> {
        while self.next < self.entries.len() {
            let slot = &mut self.entries[self.next];
            self.next += 1;
            let wanted = match (slot.as_ref(), self.fields) {
                (None, _) => false,
                (Some(_), None) => true,
                (Some((key, _)), Some(fields)) => {
                    key.as_str().map_or(false, |key| fields.contains(&key))
                }
            };
            if !wanted {
                continue;
            }
            if let Some((key, value)) = slot.take() {
                self.value = Some(value);
                return seed.deserialize(ContentDeserializer::new(key)).map(Some);
            }
        }
        Ok(None)
    }

    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, seed: V) -> Result<V::Value, E> {
        match self.value.take() {
            Some(value) => seed.deserialize(ContentDeserializer::new(value)),
            None => Err(E::custom("a map value was read before its key")),
        }
    }
}
