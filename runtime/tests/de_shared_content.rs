//! Buffered content that a reference reader hands to a new buffer is shared
//! rather than copied; every reader must read the shared value exactly as it
//! reads the value itself, by value (whether or not the share is the last
//! one) and by reference.

mod support;

use korvo::__private::de::{Content, ContentDeserializer, ContentRefDeserializer};
use korvo::de::{IgnoredAny, Visitor};
use korvo::{Deserialize, Deserializer};
use std::fmt::{self, Debug};
use std::time::Duration;
use support::Message;

/// Reads itself through `deserialize_newtype_struct`; compared by its
/// `Debug` text, which the dead-code lint does not count as a read.
#[derive(Debug)]
#[allow(dead_code)]
struct Wrapper(String);

impl<'de> Deserialize<'de> for Wrapper {
    fn deserialize<D: Deserializer<'de>>(deserializer: D) -> Result<Self, D::Error> {
        struct WrapperVisitor;
        impl<'de> Visitor<'de> for WrapperVisitor {
            type Value = Wrapper;
            fn expecting(&self, formatter: &mut fmt::Formatter<'_>) -> fmt::Result {
                formatter.write_str("a newtype")
            }
            fn visit_newtype_struct<D: Deserializer<'de>>(
                self,
                deserializer: D,
            ) -> Result<Wrapper, D::Error> {
                String::deserialize(deserializer).map(Wrapper)
            }
        }
        deserializer.deserialize_newtype_struct("Wrapper", WrapperVisitor)
    }
}

/// Reads `plain` as a `T` from its shared copy in each way a reader can, and
/// checks each gives what reading `plain` itself gives, errors included.
fn reads_alike<T: Deserialize<'static> + Debug>(plain: Content<'static>) {
    let want = format!(
        "{:?}",
        T::deserialize(ContentDeserializer::<Message>::new(plain.clone()))
    );
    let shared = Content::deserialize(ContentRefDeserializer::<Message>::new(&plain)).unwrap();
    assert_eq!(shared, plain);
    let got = [
        T::deserialize(ContentRefDeserializer::<Message>::new(&shared)),
        T::deserialize(ContentDeserializer::<Message>::new(shared.clone())),
        T::deserialize(ContentDeserializer::<Message>::new(shared)),
    ]
    .map(|read| format!("{:?}", read));
    assert_eq!(got, [want.clone(), want.clone(), want], "{:?}", plain);
}

#[test]
fn shared_content_reads_as_the_value_it_holds() {
    use Content::*;
    let string = |s: &str| String(s.to_owned());
    let entry = |k: &'static str, v| Map(vec![(Str(k), v)]);
    reads_alike::<Option<u8>>(Some(Box::new(U8(3))));
    reads_alike::<Option<u8>>(None);
    reads_alike::<Option<std::string::String>>(string("x"));
    reads_alike::<()>(Map(vec![]));
    reads_alike::<()>(Seq(vec![]));
    reads_alike::<Wrapper>(Newtype(Box::new(string("n"))));
    reads_alike::<Wrapper>(string("bare"));
    reads_alike::<Result<u8, std::string::String>>(entry("Ok", U8(1)));
    reads_alike::<Result<u8, std::string::String>>(Map(vec![(string("Err"), string("bad"))]));
    reads_alike::<Result<u8, u8>>(string("Ok"));
    reads_alike::<Result<u8, u8>>(Map(vec![]));
    reads_alike::<Result<u8, u8>>(Seq(vec![U8(1)]));
    reads_alike::<Duration>(Map(vec![
        (string("secs"), U64(1)),
        (string("nanos"), U32(2)),
    ]));
    reads_alike::<(std::string::String, Vec<u8>)>(Seq(vec![string("a"), ByteBuf(vec![1])]));
    reads_alike::<Vec<Option<u8>>>(Seq(vec![Some(Box::new(U8(1))), None, Unit]));
    reads_alike::<IgnoredAny>(Seq(vec![entry("k", ByteBuf(vec![2])), Bytes(b"b")]));
    reads_alike::<u8>(Seq(vec![]));
    reads_alike::<u8>(Map(vec![(ByteBuf(b"k".to_vec()), Unit)]));
}
