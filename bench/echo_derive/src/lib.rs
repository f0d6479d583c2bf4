//! The floor of a derive inside the compiler, and the split of korvo's own
//! cost there. Every derive here declares the `korvo` helper attribute, so the
//! benchmark crates compile unchanged, and expands to nothing:
//!
//! - `Noop` returns at once: the cost of invoking a derive at all.
//! - `Read` flattens the item for the C++ core and stops: the shim reading
//!   its input.
//! - `Serialize` flattens the item, sends it through the C++ core's token
//!   transport (decode and re-encode, no expansion) and rebuilds the returned
//!   tokens as the real derives rebuild their output: the transport floor.
//! - `SerializeCore` / `DeserializeCore` run korvo's real expansion in C++ and
//!   drop the reply unread: the derive's cost without building compiler tokens.
//! - `SerializeRebuild` / `DeserializeRebuild` also rebuild the expansion as
//!   compiler tokens, then drop them: everything the real derive does except
//!   handing the tokens back, so the compiler's own work on them is what
//!   remains.

extern crate proc_macro;

#[path = "../../../derive/src/wire.rs"]
#[allow(dead_code)]
mod wire;

use proc_macro::TokenStream;

extern "C" {
    fn korvo_echo_tokens(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_derive_serialize(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
    fn korvo_derive_deserialize(input: *const wire::WireTokens, out: *mut wire::Output) -> u32;
}

#[proc_macro_derive(Noop, attributes(korvo))]
pub fn derive_noop(_input: TokenStream) -> TokenStream {
    TokenStream::new()
}

#[proc_macro_derive(Read, attributes(korvo))]
pub fn derive_read(input: TokenStream) -> TokenStream {
    drop(wire::Flat::from_stream(input));
    TokenStream::new()
}

#[proc_macro_derive(Serialize, attributes(korvo))]
pub fn derive_echo(input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input);
    let reply = wire::call(korvo_echo_tokens, &flat);
    drop(reply.to_stream(&flat.spans));
    TokenStream::new()
}

fn core(entry: wire::Entry, input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input);
    drop(wire::call(entry, &flat));
    TokenStream::new()
}

fn rebuild(entry: wire::Entry, input: TokenStream) -> TokenStream {
    let flat = wire::Flat::from_stream(input);
    let reply = wire::call(entry, &flat);
    drop(reply.to_stream(&flat.spans));
    TokenStream::new()
}

#[proc_macro_derive(SerializeCore, attributes(korvo))]
pub fn derive_serialize_core(input: TokenStream) -> TokenStream {
    core(korvo_derive_serialize, input)
}

#[proc_macro_derive(SerializeRebuild, attributes(korvo))]
pub fn derive_serialize_rebuild(input: TokenStream) -> TokenStream {
    rebuild(korvo_derive_serialize, input)
}

#[proc_macro_derive(DeserializeCore, attributes(korvo))]
pub fn derive_deserialize_core(input: TokenStream) -> TokenStream {
    core(korvo_derive_deserialize, input)
}

#[proc_macro_derive(DeserializeRebuild, attributes(korvo))]
pub fn derive_deserialize_rebuild(input: TokenStream) -> TokenStream {
    rebuild(korvo_derive_deserialize, input)
}
