#include <gtest/gtest.h>

#include <string>

#include "base/InitRegistration.h"

namespace {

std::string gOrder;

void A() { gOrder += "A"; }
void B() { gOrder += "B"; }
void C() { gOrder += "C"; }
void Late() { gOrder += "L"; }

// Inserts a registration behind the running one: it runs in the same pass.
void Inserting() {
  gOrder += "I";
  static AInitRegistration late(&Late, 20);
}

TEST(InitRegistration, RunsInPriorityOrderStableAmongEquals) {
  // Made in the order 10, 5, 10, as start-up code in separate units would.
  static AInitRegistration a(&A, 10);
  static AInitRegistration b(&B, 5);
  static AInitRegistration c(&C, 10);
  static AInitRegistration i(&Inserting, 15);
  gOrder.clear();
  CallInitRegistrations(InitRegistrationList());
  EXPECT_EQ(gOrder, "BACIL");
}

TEST(InitRegistration, EmptyListRunsNothing) {
  AInitRegistrationList empty;
  CallInitRegistrations(empty);
  EXPECT_TRUE(empty.empty());
}

TEST(InitRegistration, RegistrationAfterTheRunStaysUnrun) {
  AInitRegistrationList& list = InitRegistrationList();
  CallInitRegistrations(list);
  gOrder.clear();
  static AInitRegistration later(&C, 1);
  EXPECT_EQ(gOrder, "");
  EXPECT_EQ(list.front(), &later);
}

}  // namespace
