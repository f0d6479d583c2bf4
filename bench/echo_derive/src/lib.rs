//! The floor of a derive inside the compiler: what every korvo derive pays
//! before generating anything.
//!
//! `#[derive(Serialize)]` here flattens the item, sends it through the C++
//! core's token transport (decode and re-encode, no expansion), rebuilds the
//! returned tokens as the real derives rebuild their output, and expands to
//! nothing. It declares the `korvo` helper attribute so that the benchmark
//! crates compile unchanged.

extern crate proc_macro;

#[path = "../../../derive/src/wire.rs"]
#[allow(dead_code)]
mod wire;

use proc_macro::TokenStream;

extern "C" {
    fn korvo_echo_tokens(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
}

#[proc_macro_derive(Serialize, attributes(korvo))]
pub fn derive_serialize(input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input);
    let reply = wire::call(korvo_echo_tokens, &flat);
    drop(reply.to_stream(&flat.spans));
    TokenStream::new()
}
