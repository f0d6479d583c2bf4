// The container default needs the type named with its parameters, which a
// const parameter cannot be here: the derive fails with its message.
use korvo_derive::Deserialize;

#[derive(Deserialize, Default)]
#[korvo(default)]
pub struct Buffer<const N: usize> {
    pub len: usize,
}

// A container `bound` replaces the inferred bounds, the default one included.
#[derive(Deserialize, Default)]
#[korvo(default, bound = "")]
pub struct Bounded<const N: usize> {
    pub len: usize,
}
