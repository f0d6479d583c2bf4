//! Impls written exactly the way the Serialize derive writes them: every
//! body form, through the `_korvo` alias inside an anonymous constant. They
//! prove the runtime accepts the derive's call forms, and pin down what each
//! form produces.

// Written as the derive writes it, not as a person would.
#![allow(
    dead_code,
    clippy::identity_op,
    clippy::single_match,
    clippy::match_single_binding
)]

use korvo_testfmt::{to_text, to_value, to_value_with_skips, Value};
use std::collections::BTreeMap;

/// The derive's wrapper around its impls.
macro_rules! generated {
    ($($item:item)*) => {
        #[doc(hidden)]
        #[allow(non_upper_case_globals, unused_attributes, unused_qualifications, clippy::absolute_paths,)]
        const _: () = {
            #[allow(unused_extern_crates, clippy::useless_attribute)]
            extern crate korvo as _korvo;
            $($item)*
        };
    };
}

// ---- structs ---------------------------------------------------------------

/// `struct Point { x: i32, #[korvo(rename = "yy")] y: i32 }`
pub struct Point {
    x: i32,
    y: i32,
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Point {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "Point", false as usize + 1 + 1)?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "x", &self.x)?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "yy", &self.y)?;
            _korvo::ser::SerializeStruct::end(__korvo_state)
        }
    }
}

/// `struct Marker;`
pub struct Marker;

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Marker {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            _korvo::Serializer::serialize_unit_struct(__serializer, "Marker")
        }
    }
}

/// `struct Id(u64);`
pub struct Id(u64);

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Id {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            _korvo::Serializer::serialize_newtype_struct(__serializer, "Id", &self.0)
        }
    }
}

/// `struct Triple(u8, #[korvo(skip_serializing)] u8, String);`
pub struct Triple(u8, u8, String);

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Triple {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            let mut __korvo_state = _korvo::Serializer::serialize_tuple_struct(__serializer, "Triple", 0 + 1 + 1)?;
            _korvo::ser::SerializeTupleStruct::serialize_field(&mut __korvo_state, &self.0)?;
            _korvo::ser::SerializeTupleStruct::serialize_field(&mut __korvo_state, &self.2)?;
            _korvo::ser::SerializeTupleStruct::end(__korvo_state)
        }
    }
}

/// `struct EmptyTuple();` and `struct EmptyBraced {}`: the state is not `mut`.
pub struct EmptyTuple();
pub struct EmptyBraced {}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for EmptyTuple {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            let __korvo_state = _korvo::Serializer::serialize_tuple_struct(__serializer, "EmptyTuple", 0)?;
            _korvo::ser::SerializeTupleStruct::end(__korvo_state)
        }
    }
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for EmptyBraced {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            let __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "EmptyBraced", false as usize)?;
            _korvo::ser::SerializeStruct::end(__korvo_state)
        }
    }
}

/// `#[korvo(tag = "type")] struct Tagged { a: u8 }`
pub struct Tagged {
    a: u8,
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Tagged {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "Tagged", true as usize + 1)?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "type", "Tagged")?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "a", &self.a)?;
            _korvo::ser::SerializeStruct::end(__korvo_state)
        }
    }
}

/// ```text
/// struct Note {
///     #[korvo(skip_serializing_if = "Option::is_none")] text: Option<String>,
///     #[korvo(serialize_with = "as_celsius")] temp: f64,
///     n: u8,
/// }
/// ```
pub struct Note {
    text: Option<String>,
    temp: f64,
    n: u8,
}

fn as_celsius<S: korvo::Serializer>(temp: &f64, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.collect_str(&format_args!("{}C", temp))
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Note {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            let mut __korvo_state = _korvo::Serializer::serialize_struct(
                __serializer,
                "Note",
                false as usize + if Option::is_none(&self.text) { 0 } else { 1 } + 1 + 1,
            )?;
            if !Option::is_none(&self.text) {
                _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "text", &self.text)?;
            } else {
                _korvo::ser::SerializeStruct::skip_field(&mut __korvo_state, "text")?;
            }
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "temp", {
                #[doc(hidden)]
                struct __SerializeWith<'__a> {
                    values: (&'__a f64,),
                    phantom: _korvo::__private::PhantomData<Note>,
                }
                #[automatically_derived]
                impl<'__a> _korvo::Serialize for __SerializeWith<'__a> {
                    fn serialize<__S>(&self, __s: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
                    where
                        __S: _korvo::Serializer,
                    {
                        as_celsius(self.values.0, __s)
                    }
                }
                &__SerializeWith { values: (&self.temp,), phantom: _korvo::__private::PhantomData::<Note>, }
            })?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "n", &self.n)?;
            _korvo::ser::SerializeStruct::end(__korvo_state)
        }
    }
}

/// ```text
/// struct Flat {
///     id: u32,
///     #[korvo(flatten)] inner: Point,
///     #[korvo(skip_serializing_if = "BTreeMap::is_empty")] tags: BTreeMap<String, u8>,
///     #[korvo(flatten)] extra: BTreeMap<String, i32>,
/// }
/// ```
pub struct Flat {
    id: u32,
    inner: Point,
    tags: BTreeMap<String, u8>,
    extra: BTreeMap<String, i32>,
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Flat {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, _korvo::__private::None)?;
            _korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, "id", &self.id)?;
            _korvo::Serialize::serialize(&&self.inner, _korvo::__private::ser::FlatMapSerializer(&mut __korvo_state))?;
            if !BTreeMap::is_empty(&self.tags) {
                _korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, "tags", &self.tags)?;
            }
            _korvo::Serialize::serialize(&&self.extra, _korvo::__private::ser::FlatMapSerializer(&mut __korvo_state))?;
            _korvo::ser::SerializeMap::end(__korvo_state)
        }
    }
}

/// `#[korvo(transparent)] struct Meters { value: f64 }`
pub struct Meters {
    value: f64,
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Meters {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            _korvo::Serialize::serialize(&self.value, __serializer)
        }
    }
}

/// `#[derive(Clone)] #[korvo(into = "String")] struct Email { user: String, host: String }`
#[derive(Clone)]
pub struct Email {
    user: String,
    host: String,
}

impl From<Email> for String {
    fn from(email: Email) -> String {
        format!("{}@{}", email.user, email.host)
    }
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Email {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            _korvo::Serialize::serialize(&_korvo::__private::Into::<String>::into(_korvo::__private::Clone::clone(self)), __serializer)
        }
    }
}

/// ```text
/// #[korvo(crate = "korvo")]
/// struct Page<T> { #[korvo(serialize_with = "count_of")] items: Vec<T>, next: Option<T> }
/// ```
/// The header names the given path, the body the alias it imports; `T` gets
/// its bound from `next` only.
pub struct Page<T> {
    items: Vec<T>,
    next: Option<T>,
}

fn count_of<T, S: korvo::Serializer>(items: &[T], serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u64(items.len() as u64)
}

#[doc(hidden)]
#[allow(
    non_upper_case_globals,
    unused_attributes,
    unused_qualifications,
    clippy::absolute_paths
)]
const _: () = {
    use korvo as _korvo;
    #[automatically_derived]
    impl<T> korvo::Serialize for Page<T>
    where
        T: _korvo::Serialize,
    {
        fn serialize<__S>(&self, __serializer: __S) -> korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: korvo::Serializer,
        {
            let mut __korvo_state =
                _korvo::Serializer::serialize_struct(__serializer, "Page", false as usize + 1 + 1)?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "items", {
                #[doc(hidden)]
                struct __SerializeWith<'__a, T: '__a>
                where
                    T: _korvo::Serialize,
                {
                    values: (&'__a Vec<T>,),
                    phantom: _korvo::__private::PhantomData<Page<T>>,
                }
                #[automatically_derived]
                impl<'__a, T: '__a> _korvo::Serialize for __SerializeWith<'__a, T>
                where
                    T: _korvo::Serialize,
                {
                    fn serialize<__S>(
                        &self,
                        __s: __S,
                    ) -> _korvo::__private::Result<__S::Ok, __S::Error>
                    where
                        __S: _korvo::Serializer,
                    {
                        count_of(self.values.0, __s)
                    }
                }
                &__SerializeWith {
                    values: (&self.items,),
                    phantom: _korvo::__private::PhantomData::<Page<T>>,
                }
            })?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "next", &self.next)?;
            _korvo::ser::SerializeStruct::end(__korvo_state)
        }
    }
};

// ---- remote types ------------------------------------------------------------

mod other {
    pub struct Rect {
        pub w: u32,
        h: u32,
    }

    impl Rect {
        pub fn new(w: u32, h: u32) -> Rect {
            Rect { w, h }
        }
        pub fn h(&self) -> u32 {
            self.h
        }
    }

    #[repr(C, packed)]
    pub struct Packed {
        pub a: u8,
        pub b: u16,
    }

    #[non_exhaustive]
    pub enum Level {
        Low,
        High,
        Extra,
    }
}

/// `#[korvo(remote = "other::Rect")] struct RectDef { w: u32, #[korvo(getter = "other::Rect::h")] h: u32 }`
pub struct RectDef {
    w: u32,
    h: u32,
}

generated! {
    #[automatically_derived]
    impl RectDef {
        pub fn serialize<__S>(__self: &other::Rect, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match _korvo::__private::None::<&RectDef> {
                _korvo::__private::Some(RectDef { w: __v0, h: __v1 }) => {}
                _ => {}
            }
            let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "RectDef", false as usize + 1 + 1)?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "w", _korvo::__private::ser::constrain::<u32>(&__self.w))?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "h", _korvo::__private::ser::constrain::<u32>(&other::Rect::h(__self)))?;
            _korvo::ser::SerializeStruct::end(__korvo_state)
        }
    }
}

/// `#[korvo(remote = "other::Packed")] #[repr(C, packed)] struct PackedDef { a: u8, b: u16 }`
#[repr(C, packed)]
pub struct PackedDef {
    a: u8,
    b: u16,
}

generated! {
    #[automatically_derived]
    impl PackedDef {
        pub fn serialize<__S>(__self: &other::Packed, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match _korvo::__private::None::<&PackedDef> {
                _korvo::__private::Some(__v @ PackedDef { a: _, b: _ }) => {
                    let _ = _korvo::__private::ptr::addr_of!(__v.a);
                    let _ = _korvo::__private::ptr::addr_of!(__v.b);
                }
                _ => {}
            }
            let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "PackedDef", false as usize + 1 + 1)?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "a", _korvo::__private::ser::constrain::<u8>(&{ __self.a }))?;
            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "b", _korvo::__private::ser::constrain::<u16>(&{ __self.b }))?;
            _korvo::ser::SerializeStruct::end(__korvo_state)
        }
    }
}

/// `#[korvo(remote = "other::Level")] #[non_exhaustive] enum LevelDef { Low, High }`
pub enum LevelDef {
    Low,
    High,
}

generated! {
    #[automatically_derived]
    impl LevelDef {
        pub fn serialize<__S>(__self: &other::Level, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match _korvo::__private::None::<&LevelDef> {
                _ => {}
            }
            match _korvo::__private::None {
                _korvo::__private::Some(()) => {
                    let _ = LevelDef::Low;
                }
                _ => {}
            }
            match *__self {
                other::Level::Low => _korvo::Serializer::serialize_unit_variant(__serializer, "LevelDef", 0u32, "Low",),
                other::Level::High => _korvo::Serializer::serialize_unit_variant(__serializer, "LevelDef", 1u32, "High",),
                ref unrecognized => _korvo::__private::Err(_korvo::ser::Error::custom(_korvo::__private::ser::CannotSerializeVariant(unrecognized))),
            }
        }
    }
}

// ---- enums -------------------------------------------------------------------

fn is_zero(v: &u32) -> bool {
    *v == 0
}

/// ```text
/// enum Shape {
///     Dot,
///     Circle(f64),
///     Line(i32, i32),
///     Rect { w: u32, #[korvo(skip_serializing_if = "is_zero")] h: u32 },
///     #[korvo(skip_serializing)] Hidden(u8, u8),
///     #[korvo(serialize_with = "as_pair_sum")] Sum(u8, u8),
///     Gone(#[korvo(skip_serializing)] String),
/// }
/// ```
pub enum Shape {
    Dot,
    Circle(f64),
    Line(i32, i32),
    Rect { w: u32, h: u32 },
    Hidden(u8, u8),
    Sum(u8, u8),
    Gone(String),
}

fn as_pair_sum<S: korvo::Serializer>(a: &u8, b: &u8, serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_u16(u16::from(*a) + u16::from(*b))
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Shape {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match *self {
                Shape::Dot => _korvo::Serializer::serialize_unit_variant(__serializer, "Shape", 0u32, "Dot",),
                Shape::Circle(ref __field0) => _korvo::Serializer::serialize_newtype_variant(__serializer, "Shape", 1u32, "Circle", __field0,),
                Shape::Line(ref __field0, ref __field1) => {
                    let mut __korvo_state = _korvo::Serializer::serialize_tuple_variant(__serializer, "Shape", 2u32, "Line", 0 + 1 + 1)?;
                    _korvo::ser::SerializeTupleVariant::serialize_field(&mut __korvo_state, __field0)?;
                    _korvo::ser::SerializeTupleVariant::serialize_field(&mut __korvo_state, __field1)?;
                    _korvo::ser::SerializeTupleVariant::end(__korvo_state)
                }
                Shape::Rect { ref w, ref h } => {
                    let mut __korvo_state = _korvo::Serializer::serialize_struct_variant(__serializer, "Shape", 3u32, "Rect", 0 + 1 + if is_zero(h) { 0 } else { 1 },)?;
                    _korvo::ser::SerializeStructVariant::serialize_field(&mut __korvo_state, "w", w)?;
                    if !is_zero(h) {
                        _korvo::ser::SerializeStructVariant::serialize_field(&mut __korvo_state, "h", h)?;
                    } else {
                        _korvo::ser::SerializeStructVariant::skip_field(&mut __korvo_state, "h")?;
                    }
                    _korvo::ser::SerializeStructVariant::end(__korvo_state)
                }
                Shape::Hidden(..) => _korvo::__private::Err(_korvo::ser::Error::custom("the enum variant Shape::Hidden cannot be serialized")),
                Shape::Sum(ref __field0, ref __field1) => _korvo::Serializer::serialize_newtype_variant(__serializer, "Shape", 5u32, "Sum", {
                    #[doc(hidden)]
                    struct __SerializeWith<'__a> {
                        values: (&'__a u8, &'__a u8,),
                        phantom: _korvo::__private::PhantomData<Shape>,
                    }
                    #[automatically_derived]
                    impl<'__a> _korvo::Serialize for __SerializeWith<'__a> {
                        fn serialize<__S>(&self, __s: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
                        where
                            __S: _korvo::Serializer,
                        {
                            as_pair_sum(self.values.0, self.values.1, __s)
                        }
                    }
                    &__SerializeWith { values: (__field0, __field1,), phantom: _korvo::__private::PhantomData::<Shape>, }
                },),
                Shape::Gone(ref __field0) => _korvo::Serializer::serialize_unit_variant(__serializer, "Shape", 6u32, "Gone",),
            }
        }
    }
}

/// `enum Never {}`
pub enum Never {}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Never {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match *self {}
        }
    }
}

/// ```text
/// #[korvo(tag = "kind", rename_all = "lowercase")]
/// enum Event {
///     Start,
///     Move(Point),
///     Stop { code: i32 },
///     Meta { id: u32, #[korvo(flatten)] extra: BTreeMap<String, u8> },
///     #[korvo(serialize_with = "as_marker")] Mark,
/// }
/// ```
pub enum Event {
    Start,
    Move(Point),
    Stop {
        code: i32,
    },
    Meta {
        id: u32,
        extra: BTreeMap<String, u8>,
    },
    Mark,
}

fn as_marker<S: korvo::Serializer>(serializer: S) -> Result<S::Ok, S::Error> {
    serializer.serialize_unit_struct("Marker")
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Event {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match *self {
                Event::Start => {
                    let mut __struct = _korvo::Serializer::serialize_struct(__serializer, "Event", 1)?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __struct, "kind", "start")?;
                    _korvo::ser::SerializeStruct::end(__struct)
                }
                Event::Move(ref __field0) => _korvo::__private::ser::serialize_tagged_newtype(__serializer, "Event", "Move", "kind", "move", __field0,),
                Event::Stop { ref code } => {
                    let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "Event", 0 + 1 + 1,)?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "kind", "stop",)?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "code", code)?;
                    _korvo::ser::SerializeStruct::end(__korvo_state)
                }
                Event::Meta { ref id, ref extra } => {
                    let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, _korvo::__private::None)?;
                    _korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, "kind", "meta",)?;
                    _korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, "id", id)?;
                    _korvo::Serialize::serialize(&extra, _korvo::__private::ser::FlatMapSerializer(&mut __korvo_state))?;
                    _korvo::ser::SerializeMap::end(__korvo_state)
                }
                Event::Mark => _korvo::__private::ser::serialize_tagged_newtype(__serializer, "Event", "Mark", "kind", "mark", {
                    #[doc(hidden)]
                    struct __SerializeWith {
                        values: (),
                        phantom: _korvo::__private::PhantomData<Event>,
                    }
                    #[automatically_derived]
                    impl _korvo::Serialize for __SerializeWith {
                        fn serialize<__S>(&self, __s: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
                        where
                            __S: _korvo::Serializer,
                        {
                            as_marker(__s)
                        }
                    }
                    &__SerializeWith { values: (), phantom: _korvo::__private::PhantomData::<Event>, }
                },),
            }
        }
    }
}

/// ```text
/// #[korvo(tag = "t", content = "c")]
/// enum Msg { Ping, Text(String), Pair(u8, #[korvo(skip_serializing)] u8), Data { id: u32 } }
/// ```
pub enum Msg {
    Ping,
    Text(String),
    Pair(u8, u8),
    Data { id: u32 },
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Msg {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match *self {
                Msg::Ping => {
                    let mut __struct = _korvo::Serializer::serialize_struct(__serializer, "Msg", 1)?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __struct, "t", &_korvo::__private::ser::AdjacentlyTaggedEnumVariant { enum_name: "Msg", variant_index: 0u32, variant_name: "Ping", })?;
                    _korvo::ser::SerializeStruct::end(__struct)
                }
                Msg::Text(ref __field0) => {
                    let mut __struct = _korvo::Serializer::serialize_struct(__serializer, "Msg", 2)?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __struct, "t", &_korvo::__private::ser::AdjacentlyTaggedEnumVariant { enum_name: "Msg", variant_index: 1u32, variant_name: "Text", })?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __struct, "c", __field0)?;
                    _korvo::ser::SerializeStruct::end(__struct)
                }
                Msg::Pair(ref __field0, ref __field1) => {
                    #[doc(hidden)]
                    struct __AdjacentlyTagged<'__a> {
                        data: (&'__a u8, &'__a u8,),
                        phantom: _korvo::__private::PhantomData<Msg>,
                    }
                    #[automatically_derived]
                    impl<'__a> _korvo::Serialize for __AdjacentlyTagged<'__a> {
                        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
                        where
                            __S: _korvo::Serializer,
                        {
                            #[allow(unused_variables)]
                            let (__field0, __field1,) = self.data;
                            let mut __korvo_state = _korvo::Serializer::serialize_tuple(__serializer, 0 + 1)?;
                            _korvo::ser::SerializeTuple::serialize_element(&mut __korvo_state, __field0)?;
                            _korvo::ser::SerializeTuple::end(__korvo_state)
                        }
                    }
                    let mut __struct = _korvo::Serializer::serialize_struct(__serializer, "Msg", 2)?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __struct, "t", &_korvo::__private::ser::AdjacentlyTaggedEnumVariant { enum_name: "Msg", variant_index: 2u32, variant_name: "Pair", })?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __struct, "c", &__AdjacentlyTagged { data: (__field0, __field1,), phantom: _korvo::__private::PhantomData::<Msg>, })?;
                    _korvo::ser::SerializeStruct::end(__struct)
                }
                Msg::Data { ref id } => {
                    #[doc(hidden)]
                    struct __AdjacentlyTagged<'__a> {
                        data: (&'__a u32,),
                        phantom: _korvo::__private::PhantomData<Msg>,
                    }
                    #[automatically_derived]
                    impl<'__a> _korvo::Serialize for __AdjacentlyTagged<'__a> {
                        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
                        where
                            __S: _korvo::Serializer,
                        {
                            #[allow(unused_variables)]
                            let (id,) = self.data;
                            let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "Data", 0 + 1,)?;
                            _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "id", id)?;
                            _korvo::ser::SerializeStruct::end(__korvo_state)
                        }
                    }
                    let mut __struct = _korvo::Serializer::serialize_struct(__serializer, "Msg", 2)?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __struct, "t", &_korvo::__private::ser::AdjacentlyTaggedEnumVariant { enum_name: "Msg", variant_index: 3u32, variant_name: "Data", })?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __struct, "c", &__AdjacentlyTagged { data: (id,), phantom: _korvo::__private::PhantomData::<Msg>, })?;
                    _korvo::ser::SerializeStruct::end(__struct)
                }
            }
        }
    }
}

/// ```text
/// #[korvo(untagged)]
/// enum Loose { Nothing, One(i32), Two(i32, i32), Named { a: u8 } }
/// ```
pub enum Loose {
    Nothing,
    One(i32),
    Two(i32, i32),
    Named { a: u8 },
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Loose {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match *self {
                Loose::Nothing => _korvo::Serializer::serialize_unit(__serializer),
                Loose::One(ref __field0) => _korvo::Serialize::serialize(__field0, __serializer),
                Loose::Two(ref __field0, ref __field1) => {
                    let mut __korvo_state = _korvo::Serializer::serialize_tuple(__serializer, 0 + 1 + 1)?;
                    _korvo::ser::SerializeTuple::serialize_element(&mut __korvo_state, __field0)?;
                    _korvo::ser::SerializeTuple::serialize_element(&mut __korvo_state, __field1)?;
                    _korvo::ser::SerializeTuple::end(__korvo_state)
                }
                Loose::Named { ref a } => {
                    let mut __korvo_state = _korvo::Serializer::serialize_struct(__serializer, "Loose", 0 + 1,)?;
                    _korvo::ser::SerializeStruct::serialize_field(&mut __korvo_state, "a", a)?;
                    _korvo::ser::SerializeStruct::end(__korvo_state)
                }
            }
        }
    }
}

/// `enum Record { Entry { id: u32, #[korvo(flatten)] extra: BTreeMap<String, String> } }`
pub enum Record {
    Entry {
        id: u32,
        extra: BTreeMap<String, String>,
    },
}

generated! {
    #[automatically_derived]
    impl _korvo::Serialize for Record {
        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
        where
            __S: _korvo::Serializer,
        {
            match *self {
                Record::Entry { ref id, ref extra } => {
                    #[doc(hidden)]
                    struct __EnumFlatten<'__a> {
                        data: (&'__a u32, &'__a BTreeMap<String, String>,),
                        phantom: _korvo::__private::PhantomData<Record>,
                    }
                    #[automatically_derived]
                    impl<'__a> _korvo::Serialize for __EnumFlatten<'__a> {
                        fn serialize<__S>(&self, __serializer: __S) -> _korvo::__private::Result<__S::Ok, __S::Error>
                        where
                            __S: _korvo::Serializer,
                        {
                            let (id, extra,) = self.data;
                            let mut __korvo_state = _korvo::Serializer::serialize_map(__serializer, _korvo::__private::None)?;
                            _korvo::ser::SerializeMap::serialize_entry(&mut __korvo_state, "id", id)?;
                            _korvo::Serialize::serialize(&extra, _korvo::__private::ser::FlatMapSerializer(&mut __korvo_state))?;
                            _korvo::ser::SerializeMap::end(__korvo_state)
                        }
                    }
                    _korvo::Serializer::serialize_newtype_variant(__serializer, "Record", 0u32, "Entry", &__EnumFlatten { data: (id, extra,), phantom: _korvo::__private::PhantomData::<Record>, })
                }
            }
        }
    }
}

// ---- what they produce -------------------------------------------------------

fn map<V: Clone>(entries: &[(&str, V)]) -> BTreeMap<String, V> {
    entries
        .iter()
        .map(|(k, v)| (k.to_string(), v.clone()))
        .collect()
}

#[test]
fn struct_forms() {
    let note = |text: Option<&str>| Note {
        text: text.map(str::to_owned),
        temp: 21.5,
        n: 3,
    };
    let flat = |tags: &[(&str, u8)]| Flat {
        id: 7,
        inner: Point { x: 1, y: 2 },
        tags: map(tags),
        extra: map(&[("z", -1)]),
    };
    let email = Email {
        user: "ann".to_owned(),
        host: "example.org".to_owned(),
    };
    let page = Page {
        items: vec!['a', 'b'],
        next: Some('c'),
    };
    let cases: Vec<(&str, String, &str)> = vec![
        (
            "braced",
            to_text(&Point { x: 1, y: -2 }).unwrap(),
            r#"Point {"x": 1, "yy": -2}"#,
        ),
        ("unit", to_text(&Marker).unwrap(), "Marker"),
        ("newtype", to_text(&Id(7)).unwrap(), "Id(7)"),
        (
            "tuple with a skipped field",
            to_text(&Triple(1, 2, "c".to_owned())).unwrap(),
            r#"Triple(1, "c")"#,
        ),
        (
            "empty tuple struct",
            to_text(&EmptyTuple()).unwrap(),
            "EmptyTuple()",
        ),
        (
            "empty braced",
            to_text(&EmptyBraced {}).unwrap(),
            "EmptyBraced {}",
        ),
        (
            "internally tagged struct",
            to_text(&Tagged { a: 1 }).unwrap(),
            r#"Tagged {"type": "Tagged", "a": 1}"#,
        ),
        (
            "skip_serializing_if kept",
            to_text(&note(Some("hi"))).unwrap(),
            r#"Note {"text": Some("hi"), "temp": "21.5C", "n": 3}"#,
        ),
        (
            "skip_serializing_if skipped",
            to_text(&note(None)).unwrap(),
            r#"Note {"temp": "21.5C", "n": 3}"#,
        ),
        (
            "flatten",
            to_text(&flat(&[])).unwrap(),
            r#"{"id": 7, "x": 1, "yy": 2, "z": -1}"#,
        ),
        (
            "flatten beside a kept field",
            to_text(&flat(&[("t", 1)])).unwrap(),
            r#"{"id": 7, "x": 1, "yy": 2, "tags": {"t": 1}, "z": -1}"#,
        ),
        (
            "transparent",
            to_text(&Meters { value: 2.5 }).unwrap(),
            "2.5",
        ),
        ("into", to_text(&email).unwrap(), r#""ann@example.org""#),
        (
            "generic with crate path",
            to_text(&page).unwrap(),
            r#"Page {"items": 2, "next": Some('c')}"#,
        ),
    ];
    for (label, got, want) in cases {
        assert_eq!(got, want, "{label}");
    }
}

#[test]
fn struct_form_reports_skipped_fields() {
    let note = Note {
        text: None,
        temp: 0.0,
        n: 0,
    };
    let (_, skipped) = to_value_with_skips(&note).unwrap();
    assert_eq!(skipped, ["Note.text"]);
    let (_, skipped) = to_value_with_skips(&Shape::Rect { w: 1, h: 0 }).unwrap();
    assert_eq!(skipped, ["Shape::Rect.h"]);
}

#[test]
fn remote_forms() {
    let serialize_rect =
        |rect: &other::Rect| RectDef::serialize(rect, korvo_testfmt::Serializer::new());
    assert_eq!(
        serialize_rect(&other::Rect::new(3, 4)).unwrap().to_string(),
        r#"RectDef {"w": 3, "h": 4}"#
    );

    let packed = other::Packed { a: 1, b: 515 };
    let value = PackedDef::serialize(&packed, korvo_testfmt::Serializer::new()).unwrap();
    assert_eq!(
        value,
        Value::structure("PackedDef", [("a", Value::U8(1)), ("b", Value::U16(515))])
    );

    let level = |l: &other::Level| LevelDef::serialize(l, korvo_testfmt::Serializer::new());
    assert_eq!(
        level(&other::Level::High).unwrap().to_string(),
        "LevelDef::High"
    );
    assert_eq!(
        level(&other::Level::Extra).unwrap_err().message(),
        "cannot serialize an unknown variant of a non_exhaustive remote enum"
    );
}

#[test]
fn enum_representations() {
    let extra = || map(&[("src", 9u8)]);
    let cases: Vec<(&str, String, &str)> = vec![
        ("external unit", to_text(&Shape::Dot).unwrap(), "Shape::Dot"),
        (
            "external newtype",
            to_text(&Shape::Circle(0.5)).unwrap(),
            "Shape::Circle(0.5)",
        ),
        (
            "external tuple",
            to_text(&Shape::Line(1, -1)).unwrap(),
            "Shape::Line(1, -1)",
        ),
        (
            "external struct",
            to_text(&Shape::Rect { w: 2, h: 3 }).unwrap(),
            r#"Shape::Rect {"w": 2, "h": 3}"#,
        ),
        (
            "external struct, field skipped",
            to_text(&Shape::Rect { w: 2, h: 0 }).unwrap(),
            r#"Shape::Rect {"w": 2}"#,
        ),
        (
            "external serialize_with",
            to_text(&Shape::Sum(200, 100)).unwrap(),
            "Shape::Sum(300)",
        ),
        (
            "external skipped newtype field",
            to_text(&Shape::Gone("x".into())).unwrap(),
            "Shape::Gone",
        ),
        (
            "internal unit",
            to_text(&Event::Start).unwrap(),
            r#"Event {"kind": "start"}"#,
        ),
        (
            "internal newtype",
            to_text(&Event::Move(Point { x: 1, y: 2 })).unwrap(),
            r#"Point {"kind": "move", "x": 1, "yy": 2}"#,
        ),
        (
            "internal struct",
            to_text(&Event::Stop { code: -1 }).unwrap(),
            r#"Event {"kind": "stop", "code": -1}"#,
        ),
        (
            "internal flattened struct",
            to_text(&Event::Meta {
                id: 4,
                extra: extra(),
            })
            .unwrap(),
            r#"{"kind": "meta", "id": 4, "src": 9}"#,
        ),
        (
            "internal serialize_with on unit",
            to_text(&Event::Mark).unwrap(),
            r#"Marker {"kind": "mark"}"#,
        ),
        (
            "adjacent unit",
            to_text(&Msg::Ping).unwrap(),
            r#"Msg {"t": Msg::Ping}"#,
        ),
        (
            "adjacent newtype",
            to_text(&Msg::Text("hi".into())).unwrap(),
            r#"Msg {"t": Msg::Text, "c": "hi"}"#,
        ),
        (
            "adjacent tuple",
            to_text(&Msg::Pair(1, 2)).unwrap(),
            r#"Msg {"t": Msg::Pair, "c": (1,)}"#,
        ),
        (
            "adjacent struct",
            to_text(&Msg::Data { id: 5 }).unwrap(),
            r#"Msg {"t": Msg::Data, "c": Data {"id": 5}}"#,
        ),
        ("untagged unit", to_text(&Loose::Nothing).unwrap(), "()"),
        ("untagged newtype", to_text(&Loose::One(1)).unwrap(), "1"),
        (
            "untagged tuple",
            to_text(&Loose::Two(1, 2)).unwrap(),
            "(1, 2)",
        ),
        (
            "untagged struct",
            to_text(&Loose::Named { a: 1 }).unwrap(),
            r#"Loose {"a": 1}"#,
        ),
        (
            "external flattened struct",
            to_text(&Record::Entry {
                id: 1,
                extra: map(&[("k", "v".to_owned())]),
            })
            .unwrap(),
            r#"Record::Entry({"id": 1, "k": "v"})"#,
        ),
    ];
    for (label, got, want) in cases {
        assert_eq!(got, want, "{label}");
    }
}

#[test]
fn variant_indices_reach_the_format() {
    assert_eq!(
        to_value(&Shape::Line(0, 0)).unwrap(),
        Value::TupleVariant {
            name: "Shape",
            index: 2,
            variant: "Line",
            fields: vec![Value::I32(0), Value::I32(0)]
        }
    );
    let tag = match to_value(&Msg::Data { id: 0 }).unwrap() {
        Value::Struct("Msg", fields) => fields[0].1.clone(),
        other => panic!("not the adjacent struct: {other}"),
    };
    assert_eq!(
        tag,
        Value::UnitVariant {
            name: "Msg",
            index: 3,
            variant: "Data"
        }
    );
}

#[test]
fn skipped_variant_is_an_error() {
    let err = to_value(&Shape::Hidden(1, 2)).unwrap_err();
    assert_eq!(
        err.message(),
        "the enum variant Shape::Hidden cannot be serialized"
    );
    // Inside a sequence the error stops the whole value.
    assert!(to_value(&vec![Shape::Dot, Shape::Hidden(0, 0)]).is_err());
}
