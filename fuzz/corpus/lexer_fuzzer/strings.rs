"s\n\"\u{e9}\x7f\0" r"raw" r#"raw "hash""# r##"two"##  b"bytes\xff" br"raw" c"c\x01" cr"raw c" "multi
line\
 cont"
