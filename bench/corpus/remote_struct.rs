/// Serializes the library's `Interval` through its getters.
#[korvo(remote = "Interval")]
pub struct IntervalDef {
    #[korvo(getter = "Interval::start")]
    start: u64,
    #[korvo(getter = "Interval::end")]
    end: u64,
    #[korvo(getter = "Interval::label")]
    label: String,
}
