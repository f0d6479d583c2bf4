//! How much a collection may reserve from a length it was told but has not
//! yet seen.

/// The most a collection reserves ahead of its elements, in bytes and in
/// elements.
const MAX_RESERVE_BYTES: usize = 1 << 20;
const MAX_RESERVE_ELEMENTS: usize = 4096;

/// The capacity to reserve for `hint` elements of `T`: the hint (input or a
/// hand-written impl may claim any length) capped at 4,096 elements and at
/// 1 MiB worth of them, but never below one element, so that a large claim
/// cannot allocate much before the elements arrive.
pub(crate) fn cautious<T>(hint: Option<usize>) -> usize {
    let per_element = core::mem::size_of::<T>().max(1);
    let cap = (MAX_RESERVE_BYTES / per_element).clamp(1, MAX_RESERVE_ELEMENTS);
    hint.unwrap_or(0).min(cap)
}
