// An error made in C++ with the span of an input token points at that token:
// a field name, and a group (its whole span, reported at the open brace).
korvo_echo::error_at! { 4
    pub struct Point {
        x: u8,
    }
}

korvo_echo::error_at! { 3 pub enum Shape { Circle } }
