// The shim checks every record of a reply from the core before rebuilding it:
// a faulty reply fails the macro with a message naming the fault.
korvo_echo::malformed_reply!(span_out_of_range);
korvo_echo::malformed_reply!(text_out_of_bounds);
korvo_echo::malformed_reply!(text_not_utf8);
korvo_echo::malformed_reply!(stray_close);
korvo_echo::malformed_reply!(unclosed_group);
korvo_echo::malformed_reply!(unknown_kind);
korvo_echo::malformed_reply!(unknown_delimiter);
korvo_echo::malformed_reply!(two_char_punct);
korvo_echo::malformed_reply!(unknown_spacing);
korvo_echo::malformed_reply!(raw_without_prefix);
korvo_echo::malformed_reply!(plain_with_prefix);
korvo_echo::malformed_reply!(not_a_literal);
korvo_echo::malformed_reply!(punct_out_of_bounds);
korvo_echo::malformed_reply!(repeat_not_kept);
korvo_echo::malformed_reply!(repeat_ahead);
