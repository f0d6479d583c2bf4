/// An event on a message bus, tagged by its type.
#[korvo(tag = "type", rename_all = "snake_case")]
pub enum BusEvent {
    Connected { client: String, protocol: u8 },
    Disconnected { client: String, reason: Option<String> },
    Heartbeat,
    #[korvo(rename = "msg")]
    Message { topic: String, body: Vec<u8>, retain: bool },
    Metrics(std::collections::BTreeMap<String, u64>),
}
