/// A user record as a web service stores it.
#[korvo(rename_all = "camelCase")]
pub struct UserRecord {
    pub id: u64,
    #[korvo(rename = "user_name")]
    pub name: String,
    pub display_name: Option<String>,
    pub email: String,
    #[korvo(skip_serializing_if = "Option::is_none")]
    pub phone: Option<String>,
    pub age: u8,
    pub verified: bool,
    #[korvo(skip)]
    pub session_cache: Vec<u8>,
    pub created_at: u64,
    pub updated_at: u64,
    #[korvo(rename = "lastSeen")]
    pub last_seen_at: Option<u64>,
    pub login_count: u32,
    pub failed_logins: u16,
    pub score: f64,
    pub balance_cents: i64,
    pub tags: Vec<String>,
    pub roles: Vec<String>,
    #[korvo(skip_serializing)]
    pub password_hash: String,
    pub locale: String,
    pub time_zone: String,
    #[korvo(rename = "avatar")]
    pub avatar_url: Option<String>,
    pub theme: String,
    pub newsletter: bool,
    pub referrer_id: Option<u64>,
    pub settings: std::collections::BTreeMap<String, String>,
    pub quota: (u32, u32),
    #[korvo(skip)]
    pub dirty: bool,
    pub country: [u8; 2],
    pub flags: u32,
    #[korvo(rename = "v")]
    pub version: u16,
}
