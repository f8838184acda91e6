#include <gtest/gtest.h>

#include "invocation/readparms.h"
#include "platform/fake/fake.h"

namespace tamblo {
namespace {

TEST(ReadParms, Smoke) {
  fake::Reset();
  const parmset p = ReadParms(U"[Your name?] [calc.exe]");
  EXPECT_EQ(p.prompt, U"Your name?");
}

}  // namespace
}  // namespace tamblo
