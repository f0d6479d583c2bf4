//! Derives korvo's `Serialize` and `Deserialize` on a small order-processing
//! model, a service configuration, an event log and a generic result page,
//! and prints each value with its serialized form through korvo's test
//! format, then deserializes that text and shows what came back.

use korvo_derive::{Deserialize, Serialize};
use std::collections::BTreeMap;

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

/// A service's settings: kebab-case keys, optional entries left out when
/// unset, and shared limits and free-form labels merged into the same map.
#[derive(Debug, Serialize, Deserialize)]
#[korvo(rename_all = "kebab-case")]
pub struct ServiceConfig {
    pub service_name: String,
    #[korvo(rename = "bind")]
    pub listen_address: String,
    #[korvo(skip_serializing_if = "Option::is_none")]
    pub tls_certificate: Option<String>,
    #[korvo(default, skip_serializing_if = "Vec::is_empty")]
    pub upstreams: Vec<String>,
    #[korvo(flatten)]
    pub limits: Limits,
    #[korvo(flatten)]
    pub labels: BTreeMap<String, String>,
    #[korvo(skip)]
    pub loaded_from: Option<String>,
}

#[derive(Debug, Serialize, Deserialize)]
#[korvo(rename_all = "kebab-case")]
pub struct Limits {
    pub max_connections: u32,
    pub request_timeout_ms: u64,
}

/// One entry of an audit log, tagged with its kind.
#[derive(Debug, Serialize, Deserialize)]
#[korvo(tag = "event", rename_all = "snake_case")]
pub enum AuditEvent {
    UserSignedIn {
        user: String,
        #[korvo(skip_serializing_if = "Option::is_none")]
        via: Option<String>,
    },
    OrderPlaced(OrderRef),
    CacheCleared,
}

#[derive(Debug, Serialize, Deserialize)]
pub struct OrderRef {
    pub order_id: u64,
    pub total_cents: u64,
}

/// One page of a listing, for any item type.
#[derive(Debug, Serialize, Deserialize)]
#[korvo(rename_all = "camelCase")]
pub struct Page<T> {
    pub items: Vec<T>,
    pub page_number: u32,
    #[korvo(skip_serializing_if = "Option::is_none")]
    pub next_cursor: Option<String>,
}

macro_rules! show {
    ($name:literal, $value:expr) => {
        show($name, &$value)
    };
}

/// Prints the value, its pretty text, and what deserializing that text
/// gives back: the same value, or (where a field is skipped) the difference.
fn show<T>(name: &str, value: &T)
where
    T: korvo::Serialize + korvo::de::DeserializeOwned + std::fmt::Debug,
{
    let text = match korvo_testfmt::to_text_pretty(value) {
        Ok(text) => text,
        Err(e) => return println!("{name}\n  serialization failed: {e}\n"),
    };
    let read_back = match korvo_testfmt::from_text::<T>(&text) {
        Ok(back) if format!("{back:?}") == format!("{value:?}") => "the same value".to_string(),
        Ok(back) => format!("{back:?}"),
        Err(e) => format!("deserialization failed: {e}"),
    };
    println!(
        "{name}\n  value:      {value:?}\n  serialized: {}\n  read back:  {read_back}\n",
        text.replace('\n', "\n              ")
    );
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

    let config = ServiceConfig {
        service_name: "checkout".to_string(),
        listen_address: "0.0.0.0:8443".to_string(),
        tls_certificate: Some("/etc/checkout/tls.pem".to_string()),
        upstreams: Vec::new(),
        limits: Limits {
            max_connections: 512,
            request_timeout_ms: 2_500,
        },
        labels: [("region", "eu-north"), ("tier", "frontend")]
            .into_iter()
            .map(|(k, v)| (k.to_string(), v.to_string()))
            .collect(),
        loaded_from: Some("checkout.toml".to_string()),
    };
    show!("ServiceConfig", config);

    let events = vec![
        AuditEvent::UserSignedIn {
            user: "ada".to_string(),
            via: Some("sso".to_string()),
        },
        AuditEvent::OrderPlaced(OrderRef {
            order_id: 10_452,
            total_cents: 17_800,
        }),
        AuditEvent::CacheCleared,
    ];
    for event in &events {
        show("AuditEvent", event);
    }

    let page = Page {
        items: vec![Sku("KB-101".to_string()), Sku("MS-7".to_string())],
        page_number: 1,
        next_cursor: Some("c2t1PU1TLTc".to_string()),
    };
    show!("Page<Sku>", page);

    // A malformed document is refused with the place of the fault.
    let typo = "Customer {\"name\": \"Ada\", \"email\": \"ada@example.org\"}";
    match korvo_testfmt::from_text::<Customer>(typo) {
        Ok(customer) => println!("unexpectedly read {customer:?}"),
        Err(e) => println!("Customer from {typo}\n  error:      {e}"),
    }
}
