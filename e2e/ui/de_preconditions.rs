// A struct ending in a slice cannot be built by value: the error covers the
// whole item. A lifetime parameter named 'de would clash with the
// deserializer's: the error points at that lifetime. Both can come together,
// the slice first.
#[derive(korvo_derive::Deserialize)]
pub struct Packet {
    len: u8,
    data: [u8],
}

#[derive(korvo_derive::Deserialize)]
pub struct Borrowing<'a, 'de> {
    a: &'a str,
    b: &'de str,
}

#[derive(korvo_derive::Deserialize)]
pub struct Both<'de>(&'de str, [u8]);

// Borrowing 'static needs no 'de of its own, so a parameter of that name is
// allowed.
#[derive(korvo_derive::Deserialize)]
pub struct Static<'de> {
    a: &'static str,
    b: std::marker::PhantomData<&'de ()>,
}
