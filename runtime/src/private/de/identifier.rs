//! Handing the input of an identifier visitor on to another type: the
//! newtype variant that catches every name the other variants do not know.

use super::content::{Content, ContentDeserializer};
use crate::de::value::{
    BorrowedBytesDeserializer, BorrowedStrDeserializer, BytesDeserializer, StrDeserializer,
    U64Deserializer,
};
use crate::de::{Deserializer, Error};

/// An identifier's input (an index, a name, name bytes), turned back into a
/// deserializer that hands it on unchanged.
pub trait IdentifierDeserializer<'de, E: Error> {
    /// The deserializer produced.
    type Deserializer: Deserializer<'de, Error = E>;
    /// Wraps `self`.
    fn from(self) -> Self::Deserializer;
}

/// Marks input lent for `'de`, so that it is handed on as borrowed.
pub struct Borrowed<'de, T: 'de + ?Sized>(pub &'de T);

impl<'de, E: Error> IdentifierDeserializer<'de, E> for u64 {
    type Deserializer = U64Deserializer<E>;
    fn from(self) -> U64Deserializer<E> {
        U64Deserializer::new(self)
    }
}

impl<'a, 'de, E: Error> IdentifierDeserializer<'de, E> for &'a str {
    type Deserializer = StrDeserializer<'a, E>;
    fn from(self) -> StrDeserializer<'a, E> {
        StrDeserializer::new(self)
    }
}

impl<'a, 'de, E: Error> IdentifierDeserializer<'de, E> for &'a [u8] {
    type Deserializer = BytesDeserializer<'a, E>;
    fn from(self) -> BytesDeserializer<'a, E> {
        BytesDeserializer::new(self)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Borrowed<'de, str> {
    type Deserializer = BorrowedStrDeserializer<'de, E>;
    fn from(self) -> BorrowedStrDeserializer<'de, E> {
        BorrowedStrDeserializer::new(self.0)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Borrowed<'de, [u8]> {
    type Deserializer = BorrowedBytesDeserializer<'de, E>;
    fn from(self) -> BorrowedBytesDeserializer<'de, E> {
        BorrowedBytesDeserializer::new(self.0)
    }
}

impl<'de, E: Error> IdentifierDeserializer<'de, E> for Content<'de> {
    type Deserializer = ContentDeserializer<'de, E>;
    fn from(self) -> ContentDeserializer<'de, E> {
        ContentDeserializer::new(self)
    }
}
