// An internal failure in C++ becomes a failed macro with the failure's message.
korvo_echo::error_at! { no_index_here }
