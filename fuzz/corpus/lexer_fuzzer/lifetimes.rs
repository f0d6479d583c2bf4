'a 'static 'r#fn '_ &'a T for<'x> 'de: 'a
