// The entry point parses exactly one item: a token after it is rejected at
// that token, and nothing is expanded.
korvo_echo::serialize_tokens! { struct Point { x: u8 } extra }

korvo_echo::serialize_tokens! { struct Unit; struct Other; }
