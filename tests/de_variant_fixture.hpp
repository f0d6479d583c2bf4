// A fixture for the struct and tuple variant bodies the enum generators
// ask for: it loads an enum and hands out its first variant.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "src/de/parameters.hpp"
#include "support/model.hpp"

namespace korvo::de::expect {

class VariantBodyTest : public ::testing::Test {
 protected:
  void load(const char* item) {
    model_ = std::make_unique<korvo::testing::Model>(item, internals::Derive::Deserialize);
    params_ = std::make_unique<Parameters>(Parameters::new_(model_->cont()));
  }
  const internals::ast::Variant& variant() const {
    return model_->cont().data.as_enum()->variants.front();
  }

  std::unique_ptr<korvo::testing::Model> model_;
  std::unique_ptr<Parameters> params_;
};

}  // namespace korvo::de::expect
