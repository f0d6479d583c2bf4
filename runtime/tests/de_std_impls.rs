//! The standard types' `Deserialize` impls against input that claims more
//! than it holds or holds numbers wider than 64 bits.

mod support;

use korvo::de::{DeserializeSeed, MapAccess, SeqAccess, Visitor};
use korvo::{Deserialize, Deserializer};
use std::any::type_name;
use std::collections::{BinaryHeap, HashMap, HashSet, VecDeque};
use std::mem::size_of;
use support::Message;

/// An empty sequence or map that claims `0` elements.
struct Claims(usize);

impl<'de> Deserializer<'de> for Claims {
    type Error = Message;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Message> {
        visitor.visit_seq(self)
    }
    fn deserialize_map<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Message> {
        visitor.visit_map(self)
    }
}

impl<'de> SeqAccess<'de> for Claims {
    type Error = Message;
    fn next_element_seed<T: DeserializeSeed<'de>>(
        &mut self,
        _: T,
    ) -> Result<Option<T::Value>, Message> {
        Ok(None)
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.0)
    }
}

impl<'de> MapAccess<'de> for Claims {
    type Error = Message;
    fn next_key_seed<K: DeserializeSeed<'de>>(
        &mut self,
        _: K,
    ) -> Result<Option<K::Value>, Message> {
        Ok(None)
    }
    fn next_value_seed<V: DeserializeSeed<'de>>(&mut self, _: V) -> Result<V::Value, Message> {
        Err(Message("no value without a key".into()))
    }
    fn size_hint(&self) -> Option<usize> {
        Some(self.0)
    }
}

type Huge = [u8; 1 << 20];

/// What a `C` of `T`s reserves for input that claims `claimed` elements and
/// sends none: its name, the bytes and the elements reserved.
fn reserved<'de, C: Deserialize<'de>, T>(
    claimed: usize,
    capacity: fn(&C) -> usize,
) -> (&'static str, usize, usize) {
    let elements = capacity(&C::deserialize(Claims(claimed)).unwrap());
    (type_name::<C>(), elements * size_of::<T>(), elements)
}

#[test]
fn a_claimed_length_reserves_at_most_about_a_mebibyte() {
    // A debug build keeps several `Huge` temporaries on the stack.
    std::thread::Builder::new()
        .stack_size(64 << 20)
        .spawn(claimed_lengths)
        .unwrap()
        .join()
        .unwrap();
}

fn claimed_lengths() {
    const MIB: usize = 1 << 20;
    let cases = [
        reserved::<Vec<Huge>, Huge>(4096, Vec::capacity),
        reserved::<VecDeque<Huge>, Huge>(4096, VecDeque::capacity),
        reserved::<BinaryHeap<Huge>, Huge>(4096, BinaryHeap::capacity),
        reserved::<HashMap<u8, Huge>, (u8, Huge)>(4096, HashMap::capacity),
        reserved::<HashSet<Huge>, Huge>(4096, HashSet::capacity),
        reserved::<Vec<u64>, u64>(usize::MAX, Vec::capacity),
        reserved::<HashMap<u64, u64>, (u64, u64)>(usize::MAX, HashMap::capacity),
    ];
    for (what, bytes, _) in cases {
        // A hash table rounds its buckets up, hence a few times the cap.
        assert!(bytes <= 4 * MIB, "{what} reserved {bytes} bytes");
    }
    // An element larger than the cap still gets one slot; small ones get
    // 4,096 slots, as many as fit in the cap.
    assert_eq!(cases[0].2, 1);
    assert_eq!(cases[5].2, 4096);
    assert_eq!(
        reserved::<Vec<[u8; 1024]>, [u8; 1024]>(usize::MAX, Vec::capacity).2,
        MIB / 1024
    );
    // A short claim is honoured in full.
    assert!(reserved::<Vec<u64>, u64>(1000, Vec::capacity).2 >= 1000);
    // Zero-sized elements are fine with any claim.
    assert!(Vec::<()>::deserialize(Claims(usize::MAX))
        .unwrap()
        .is_empty());
}

/// Hands a 128-bit integer to the visitor.
enum Wide {
    Unsigned(u128),
    Signed(i128),
}

impl<'de> Deserializer<'de> for Wide {
    type Error = Message;
    fn deserialize_any<V: Visitor<'de>>(self, visitor: V) -> Result<V::Value, Message> {
        match self {
            Wide::Unsigned(v) => visitor.visit_u128(v),
            Wide::Signed(v) => visitor.visit_i128(v),
        }
    }
}

#[test]
fn floats_take_128_bit_integers_like_the_narrower_ones() {
    let two_to_64 = 18_446_744_073_709_551_616u128;
    let cases = [
        (
            f64::deserialize(Wide::Unsigned(two_to_64)),
            18_446_744_073_709_551_616f64,
        ),
        (
            f64::deserialize(Wide::Signed(-(two_to_64 as i128))),
            -18_446_744_073_709_551_616f64,
        ),
        (f64::deserialize(Wide::Unsigned(7)), 7.0),
        (f64::deserialize(Wide::Signed(-7)), -7.0),
        (
            f32::deserialize(Wide::Unsigned(two_to_64)).map(f64::from),
            18_446_744_073_709_551_616f64,
        ),
        (
            f32::deserialize(Wide::Signed(i128::MIN)).map(f64::from),
            -(2f64.powi(127)),
        ),
    ];
    for (got, want) in cases {
        assert_eq!(got, Ok(want));
    }
}
