// The batches the derive's build script compiles the C++ core in, for any
// number of jobs: every source in exactly one batch, each batch of one class
// and a run of whole pieces in their order, one batch per class on one core.
#[allow(dead_code)]
mod build {
    include!("../../derive/build_support.rs");

    #[test]
    fn every_source_is_in_one_batch_of_whole_pieces_of_one_class() {
        let core = std::path::Path::new(env!("CARGO_MANIFEST_DIR")).join("../derive/core");
        let plan = korvo_core_build::Plan::read(&core);
        let classes = plan.pieces.iter().filter(|p| p.hot).count().min(1)
            + plan.pieces.iter().filter(|p| !p.hot).count().min(1);
        assert_eq!(classes, 2, "the core has hot and cold pieces");
        // Every piece's sources in order, with its class.
        let order: Vec<(&str, bool)> = plan
            .pieces
            .iter()
            .flat_map(|p| p.sources.iter().map(move |s| (s.as_str(), p.hot)))
            .collect();
        let starts: Vec<&str> = plan.pieces.iter().map(|p| p.sources[0].as_str()).collect();
        for jobs in 1..=32 {
            let batches = plan.batches(jobs);
            if jobs == 1 {
                assert_eq!(batches.len(), classes, "one batch per class on one core");
            }
            assert!(batches.len() <= plan.pieces.len().max(jobs), "{jobs} jobs");
            let mut seen: Vec<(&str, bool)> = Vec::new();
            for batch in &batches {
                assert!(starts.contains(&batch.sources[0].as_str()), "{jobs} jobs");
                let at = order.iter().position(|s| s.0 == batch.sources[0]).unwrap();
                for (i, source) in batch.sources.iter().enumerate() {
                    assert_eq!(order[at + i], (source.as_str(), batch.hot), "{jobs} jobs");
                    seen.push(order[at + i]);
                }
            }
            seen.sort();
            let mut all = order.clone();
            all.sort();
            assert_eq!(seen, all, "{jobs} jobs: every source once");
        }
    }
}
