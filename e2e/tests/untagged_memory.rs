//! Reading a buffered value back through nested untagged enums must not copy
//! the buffer again at every level: the peak memory of a read stays the same
//! however deep the value is wrapped.
//!
//! Allocations are counted by a global allocator, so this binary holds a
//! single test: another test running beside it would count too.

use korvo_derive::{Deserialize, Serialize};
use korvo_testfmt::{from_text, to_text};
use std::alloc::{GlobalAlloc, Layout, System};
use std::sync::atomic::{AtomicUsize, Ordering};

/// Counts the bytes allocated and not yet freed, and their most since reset.
struct Counting;

static LIVE: AtomicUsize = AtomicUsize::new(0);
static PEAK: AtomicUsize = AtomicUsize::new(0);

unsafe impl GlobalAlloc for Counting {
    unsafe fn alloc(&self, layout: Layout) -> *mut u8 {
        let p = unsafe { System.alloc(layout) };
        if !p.is_null() {
            let live = LIVE.fetch_add(layout.size(), Ordering::SeqCst) + layout.size();
            PEAK.fetch_max(live, Ordering::SeqCst);
        }
        p
    }
    unsafe fn dealloc(&self, p: *mut u8, layout: Layout) {
        unsafe { System.dealloc(p, layout) };
        LIVE.fetch_sub(layout.size(), Ordering::SeqCst);
    }
}

#[global_allocator]
static ALLOCATOR: Counting = Counting;

/// The bytes `f` allocates at its peak beyond what was live before it.
fn peak_of<R>(f: impl FnOnce() -> R) -> (usize, R) {
    let before = LIVE.load(Ordering::SeqCst);
    PEAK.store(before, Ordering::SeqCst);
    let result = f();
    (PEAK.load(Ordering::SeqCst) - before, result)
}

#[derive(Serialize, Deserialize, PartialEq, Debug)]
#[korvo(untagged)]
enum J {
    S(String),
    L(Vec<J>),
}

/// An untagged enum over an internally tagged one: each level is buffered
/// by the tagged enum, then read by reference by the untagged one.
#[derive(Serialize, Deserialize, PartialEq, Debug)]
#[korvo(untagged)]
enum Mixed {
    T(Tagged),
    L(Vec<Mixed>),
}

#[derive(Serialize, Deserialize, PartialEq, Debug)]
#[korvo(tag = "t")]
enum Tagged {
    Leaf { s: String },
    Node { next: Box<Mixed> },
}

fn wrap_j(depth: usize, inner: J) -> J {
    (0..depth).fold(inner, |j, _| J::L(vec![j]))
}

fn wrap_mixed(depth: usize, inner: Mixed) -> Mixed {
    (0..depth).fold(inner, |m, i| {
        if i % 2 == 0 {
            Mixed::L(vec![m])
        } else {
            Mixed::T(Tagged::Node { next: Box::new(m) })
        }
    })
}

/// Writes `value` as text and reads it back, giving the peak of the read
/// alone.
fn read_peak<T>(value: &T) -> usize
where
    T: korvo::Serialize + for<'de> korvo::Deserialize<'de> + PartialEq,
{
    let text = to_text(value).unwrap();
    let (peak, back) = peak_of(|| from_text::<T>(&text));
    assert!(back.unwrap() == *value, "a value did not read back");
    peak
}

/// What a case reads, and how to read it wrapped `depth` levels deep,
/// giving the peak.
type Case = (&'static str, fn(usize) -> usize);

#[test]
fn nesting_depth_does_not_multiply_the_peak() {
    // Strings with an escape are owned by the buffer, which is where a
    // copy per level used to come from; plain ones are lent by the text.
    let cases: [Case; 5] = [
        ("a long owned string", |depth| {
            read_peak(&wrap_j(depth, J::S("a\n".repeat(1 << 20))))
        }),
        ("a long lent string", |depth| {
            read_peak(&wrap_j(depth, J::S("ab".repeat(1 << 20))))
        }),
        ("many owned strings", |depth| {
            let items = (0..50_000).map(|_| J::S("a\n".into())).collect();
            read_peak(&wrap_j(depth, J::L(items)))
        }),
        ("many lent strings", |depth| {
            let items = (0..50_000).map(|_| J::S("ab".into())).collect();
            read_peak(&wrap_j(depth, J::L(items)))
        }),
        ("tagged levels around a long owned string", |depth| {
            let leaf = Mixed::T(Tagged::Leaf {
                s: "a\n".repeat(1 << 20),
            });
            read_peak(&wrap_mixed(depth, leaf))
        }),
    ];
    for (what, peak_at) in cases {
        let shallow = peak_at(2);
        let deep = peak_at(120);
        // A level costs a few small allocations, never its contents again.
        assert!(
            deep <= shallow + shallow / 8,
            "{what}: peak {shallow} bytes 2 levels deep, {deep} bytes 120 levels deep"
        );
    }
}
