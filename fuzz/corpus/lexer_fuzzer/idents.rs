a _b r#type r#fn é über Self self crate super _ x1 async dyn try gen
