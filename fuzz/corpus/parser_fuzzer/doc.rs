/// A documented struct.
/** Block doc. */
pub struct Doc {
  /// The field.
  pub f: u8,
}