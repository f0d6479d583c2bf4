/// A command sent to a text editor.
pub enum EditorCommand {
    Quit,
    Save,
    #[korvo(rename = "save_as")]
    SaveAs(String),
    Open(String),
    Close { force: bool },
    Undo,
    Redo,
    Cut,
    Copy,
    Paste(Option<String>),
    Find { pattern: String, case_sensitive: bool },
    Replace { pattern: String, with: String, all: bool },
    GoToLine(u32),
    GoTo(u32, u32),
    #[korvo(rename = "select")]
    SelectRange { start: u64, end: u64 },
    Indent(u8),
    Outdent(u8),
    #[korvo(skip_serializing)]
    Internal(u64),
    SetLanguage(String),
    Resize(u16, u16),
}
