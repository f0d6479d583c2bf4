#![doc = include_str!("../docs/crate.md")]

// The derives' work is done by the C++ core built by `build.rs`; this crate
// only moves tokens across the C boundary (see `wire.rs`).

extern crate proc_macro;

mod wire;

use proc_macro::TokenStream;

extern "C" {
    fn korvo_derive_serialize(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_derive_deserialize(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
}

#[doc = include_str!("../docs/serialize.md")]
#[proc_macro_derive(Serialize, attributes(korvo))]
pub fn derive_serialize(input: TokenStream) -> TokenStream {
    wire::expand(korvo_derive_serialize, input)
}

#[doc = include_str!("../docs/deserialize.md")]
#[proc_macro_derive(Deserialize, attributes(korvo))]
pub fn derive_deserialize(input: TokenStream) -> TokenStream {
    wire::expand(korvo_derive_deserialize, input)
}
