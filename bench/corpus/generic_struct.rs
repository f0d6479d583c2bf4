/// One page of a paginated listing.
#[korvo(bound(
    serialize = "T: korvo::Serialize, K: korvo::Serialize + Ord",
    deserialize = "T: korvo::Deserialize<'de>, K: korvo::Deserialize<'de> + Ord"
))]
pub struct Page<'a, T: Clone + 'a, K, const N: usize>
where
    K: Ord,
{
    pub items: Vec<T>,
    pub cursor: Option<K>,
    pub title: &'a str,
    pub totals: [u32; N],
    #[korvo(skip)]
    pub marker: std::marker::PhantomData<&'a T>,
}
