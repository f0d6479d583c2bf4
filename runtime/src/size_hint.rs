//! How much a collection may reserve from a length it was told but has not
//! yet seen.

/// The most a collection reserves ahead of its elements.
const MAX_RESERVE_BYTES: usize = 1 << 20;

/// The capacity to reserve for `hint` elements of `T`: the hint (input or a
/// hand-written impl may claim any length) capped at 1 MiB worth of
/// elements, but never below one element, so that a large claim cannot
/// allocate much before the elements arrive.
pub(crate) fn cautious<T>(hint: Option<usize>) -> usize {
    let per_element = core::mem::size_of::<T>().max(1);
    hint.unwrap_or(0)
        .min((MAX_RESERVE_BYTES / per_element).max(1))
}
