//! Derives korvo's `Serialize` and `Deserialize` on a small order-processing
//! model and shows, for each value, what the derives produced: its serialized
//! form through korvo's test format, or a note where no impl exists yet.

use korvo_derive::{Deserialize, Serialize};

#[derive(Debug, Serialize, Deserialize)]
#[korvo(rename_all = "camelCase")]
pub struct Order {
    pub order_id: u64,
    pub customer: Customer,
    pub lines: Vec<OrderLine>,
    pub status: OrderStatus,
    #[korvo(skip_serializing_if = "Option::is_none")]
    pub gift_note: Option<String>,
}

#[derive(Debug, Serialize, Deserialize)]
pub struct Customer {
    pub name: String,
    #[korvo(rename = "e-mail")]
    pub email: String,
}

#[derive(Debug, Serialize, Deserialize)]
pub struct OrderLine {
    pub sku: Sku,
    pub quantity: u32,
    pub unit_price_cents: u64,
}

#[derive(Debug, Serialize, Deserialize)]
pub struct Sku(pub String);

#[derive(Debug, Serialize, Deserialize)]
#[korvo(tag = "state", rename_all = "snake_case")]
pub enum OrderStatus {
    Pending,
    Shipped { carrier: String, tracking: String },
    Cancelled { reason: String },
}

// Picks the serialized form when `T: korvo::Serialize` and a note otherwise,
// so this example shows whatever the derive generates without changes: method
// lookup tries `Probe` before `&Probe`. Until a type has an impl, the first
// half goes unused.
#[allow(dead_code)]
struct Probe<'a, T>(&'a T);

#[allow(dead_code)]
trait Serialized {
    fn show(&self) -> String;
}

impl<T: korvo::Serialize> Serialized for Probe<'_, T> {
    fn show(&self) -> String {
        korvo_testfmt::to_text_pretty(self.0)
            .unwrap_or_else(|e| format!("serialization failed: {e}"))
    }
}

trait NotSerialized {
    fn show(&self) -> String;
}

impl<T> NotSerialized for &Probe<'_, T> {
    fn show(&self) -> String {
        "(no Serialize impl: the derive generated no code for this type yet)".to_string()
    }
}

macro_rules! show {
    ($name:literal, $value:expr) => {
        println!(
            "{}\n  value:      {:?}\n  serialized: {}\n",
            $name,
            $value,
            (&Probe(&$value)).show()
        )
    };
}

fn main() {
    let order = Order {
        order_id: 10_452,
        customer: Customer {
            name: "Ada Byron".to_string(),
            email: "ada@example.org".to_string(),
        },
        lines: vec![
            OrderLine {
                sku: Sku("KB-101".to_string()),
                quantity: 1,
                unit_price_cents: 12_900,
            },
            OrderLine {
                sku: Sku("MS-7".to_string()),
                quantity: 2,
                unit_price_cents: 2_450,
            },
        ],
        status: OrderStatus::Shipped {
            carrier: "PostNord".to_string(),
            tracking: "PN123SE".to_string(),
        },
        gift_note: None,
    };
    let cancelled = OrderStatus::Cancelled {
        reason: "out of stock".to_string(),
    };

    show!("Order", order);
    show!("OrderStatus::Cancelled", cancelled);
    show!("OrderStatus::Pending", OrderStatus::Pending);
    show!("Sku", Sku("KB-101".to_string()));
}
