use super::{
    Error, Serialize, SerializeMap, SerializeSeq, SerializeStruct, SerializeStructVariant,
    SerializeTuple, SerializeTupleStruct, SerializeTupleVariant,
};
use core::marker::PhantomData;

/// A compound state that can never exist.
///
/// A serializer that rejects some compound forms (a map-key serializer
/// refusing sequences, say) names this as the state type of those forms and
/// returns an error from the opening method instead.
pub struct Impossible<Ok, E> {
    void: Void,
    marker: PhantomData<(Ok, E)>,
}

enum Void {}

macro_rules! impossible {
    ($($trait:ident { $($method:ident($($arg:ident: $ty:ty),*);)* })*) => {$(
        impl<Ok, E: Error> $trait for Impossible<Ok, E> {
            type Ok = Ok;
            type Error = E;
            $(
                fn $method<T: ?Sized + Serialize>(&mut self, $(_: $ty,)* _: &T) -> Result<(), E> {
                    let _ = &self.marker;
                    match self.void {}
                }
            )*
            fn end(self) -> Result<Ok, E> {
                match self.void {}
            }
        }
    )*};
}

impossible! {
    SerializeSeq { serialize_element(); }
    SerializeTuple { serialize_element(); }
    SerializeTupleStruct { serialize_field(); }
    SerializeTupleVariant { serialize_field(); }
    SerializeMap { serialize_key(); serialize_value(); }
    SerializeStruct { serialize_field(key: &'static str); }
    SerializeStructVariant { serialize_field(key: &'static str); }
}
