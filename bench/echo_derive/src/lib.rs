//! The floor of a derive inside the compiler, and the split of korvo's own
//! cost there. Every derive here declares the `korvo` helper attribute, so the
//! benchmark crates compile unchanged, and expands to nothing:
//!
//! - `Serialize` flattens the item, sends it through the C++ core's token
//!   transport (decode and re-encode, no expansion) and rebuilds the returned
//!   tokens as the real derives rebuild their output: the transport floor.
//! - `SerializeCore` runs korvo's real Serialize expansion in C++ and drops the
//!   reply unread: the derive's cost without building compiler tokens.
//! - `SerializeRebuild` also rebuilds the expansion as compiler tokens, then
//!   drops them: everything the real derive does except handing the tokens
//!   back, so the compiler's own work on them is what remains.

extern crate proc_macro;

#[path = "../../../derive/src/wire.rs"]
#[allow(dead_code)]
mod wire;

use proc_macro::TokenStream;

extern "C" {
    fn korvo_echo_tokens(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_derive_serialize(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
}

#[proc_macro_derive(Serialize, attributes(korvo))]
pub fn derive_echo(input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input);
    let reply = wire::call(korvo_echo_tokens, &flat);
    drop(reply.to_stream(&flat.spans));
    TokenStream::new()
}

#[proc_macro_derive(SerializeCore, attributes(korvo))]
pub fn derive_core(input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input);
    drop(wire::call(korvo_derive_serialize, &flat));
    TokenStream::new()
}

#[proc_macro_derive(SerializeRebuild, attributes(korvo))]
pub fn derive_rebuild(input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input);
    let reply = wire::call(korvo_derive_serialize, &flat);
    drop(reply.to_stream(&flat.spans));
    TokenStream::new()
}
