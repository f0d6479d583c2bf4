//! What the shim's ways of building compiler tokens cost inside rustc, timed
//! on the tokens of a real expansion (`token_costs! { tokens }`). Prints one
//! line per figure to stderr and expands to nothing:
//!
//! - `Ident::new` for every identifier, against cloning an identifier made
//!   earlier for the same word and giving it the token's span (the cache is a
//!   vector indexed by a precomputed slot, the cheapest a cache can be);
//! - `Punct::new` against cloning a punct made earlier for the same character
//!   and spacing;
//! - parsing every literal with `str::parse` against building it with the
//!   literal constructors;
//! - everything above and collecting the trees into one stream, per token.

extern crate proc_macro;

use proc_macro::{Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::time::Instant;

#[derive(Default)]
struct Tokens {
    idents: Vec<(String, Span)>,
    puncts: Vec<(char, Spacing, Span)>,
    literals: Vec<(String, Span)>,
}

fn flatten(stream: TokenStream, out: &mut Tokens) {
    for tree in stream {
        match tree {
            TokenTree::Group(g) => flatten(g.stream(), out),
            TokenTree::Ident(i) => out.idents.push((i.to_string(), i.span())),
            TokenTree::Punct(p) => out.puncts.push((p.as_char(), p.spacing(), p.span())),
            TokenTree::Literal(l) => out.literals.push((l.to_string(), l.span())),
        }
    }
}

/// Nanoseconds per item of the fastest of `reps` runs of `f` over `n` items.
fn fastest<F: FnMut() -> usize>(reps: usize, n: usize, mut f: F) -> f64 {
    let mut best = f64::MAX;
    for _ in 0..reps {
        let start = Instant::now();
        std::hint::black_box(f());
        best = best.min(start.elapsed().as_secs_f64() * 1e9 / n.max(1) as f64);
    }
    best
}

/// What the benchmark's fast path builds; anything else is parsed.
fn construct(text: &str) -> Literal {
    if let Some(inner) = text.strip_prefix('"').and_then(|t| t.strip_suffix('"')) {
        return Literal::string(inner);
    }
    match text.parse::<u128>() {
        Ok(n) => Literal::u128_unsuffixed(n),
        Err(_) => text.parse().unwrap(),
    }
}

#[proc_macro]
pub fn token_costs(input: TokenStream) -> TokenStream {
    let mut t = Tokens::default();
    flatten(input, &mut t);
    let mut words: Vec<String> = Vec::new();
    let slots: Vec<usize> = t
        .idents
        .iter()
        .map(|(w, _)| match words.iter().position(|x| x == w) {
            Some(i) => i,
            None => {
                words.push(w.clone());
                words.len() - 1
            }
        })
        .collect();
    let reps = 300;
    let (ni, np, nl) = (t.idents.len(), t.puncts.len(), t.literals.len());

    let ident_new = fastest(reps, ni, || {
        let mut v: Vec<TokenTree> = Vec::with_capacity(ni);
        for (w, s) in &t.idents {
            v.push(Ident::new(w, *s).into());
        }
        v.len()
    });
    let ident_clone = fastest(reps, ni, || {
        let mut cache: Vec<Option<Ident>> = vec![None; words.len()];
        let mut v: Vec<TokenTree> = Vec::with_capacity(ni);
        for (i, (w, s)) in t.idents.iter().enumerate() {
            let ident = match &cache[slots[i]] {
                Some(ident) => {
                    let mut ident = ident.clone();
                    ident.set_span(*s);
                    ident
                }
                None => {
                    let ident = Ident::new(w, *s);
                    cache[slots[i]] = Some(ident.clone());
                    ident
                }
            };
            v.push(ident.into());
        }
        v.len()
    });
    let punct_new = fastest(reps, np, || {
        let mut v: Vec<TokenTree> = Vec::with_capacity(np);
        for (c, spacing, s) in &t.puncts {
            let mut p = Punct::new(*c, *spacing);
            p.set_span(*s);
            v.push(p.into());
        }
        v.len()
    });
    let punct_clone = fastest(reps, np, || {
        let mut cache: Vec<Option<Punct>> = vec![None; 256];
        let mut v: Vec<TokenTree> = Vec::with_capacity(np);
        for (c, spacing, s) in &t.puncts {
            let slot = (*c as usize) * 2 + (*spacing == Spacing::Joint) as usize;
            let mut p = match &cache[slot] {
                Some(p) => p.clone(),
                None => {
                    let p = Punct::new(*c, *spacing);
                    cache[slot] = Some(p.clone());
                    p
                }
            };
            p.set_span(*s);
            v.push(p.into());
        }
        v.len()
    });
    let literal_parse = fastest(reps, nl, || {
        let mut v: Vec<TokenTree> = Vec::with_capacity(nl);
        for (text, s) in &t.literals {
            let mut l: Literal = text.parse().unwrap();
            l.set_span(*s);
            v.push(l.into());
        }
        v.len()
    });
    let literal_construct = fastest(reps, nl, || {
        let mut v: Vec<TokenTree> = Vec::with_capacity(nl);
        for (text, s) in &t.literals {
            let mut l = construct(text);
            l.set_span(*s);
            v.push(l.into());
        }
        v.len()
    });
    let collect = fastest(reps, ni + np, || {
        let mut v: Vec<TokenTree> = Vec::with_capacity(ni + np);
        for (w, s) in &t.idents {
            v.push(Ident::new(w, *s).into());
        }
        for (c, spacing, s) in &t.puncts {
            let mut p = Punct::new(*c, *spacing);
            p.set_span(*s);
            v.push(p.into());
        }
        let stream: TokenStream = v.into_iter().collect();
        drop(stream);
        1
    });
    eprintln!(
        "token_costs: {ni} identifiers ({} distinct), {np} puncts, {nl} literals",
        words.len()
    );
    eprintln!("token_costs: ident   Ident::new {ident_new:6.1} ns  clone + set_span {ident_clone:6.1} ns");
    eprintln!("token_costs: punct   Punct::new {punct_new:6.1} ns  clone + set_span {punct_clone:6.1} ns");
    eprintln!(
        "token_costs: literal parse      {literal_parse:6.1} ns  constructor      {literal_construct:6.1} ns"
    );
    eprintln!("token_costs: build idents and puncts and collect them: {collect:.1} ns per token");
    TokenStream::new()
}
