// The forms tests' classes: those of the run-time library's tests (a form, a label, a
// read-only label, buttons that take an action, a memo with lines, a list view with a
// collection of columns, controls with a font) and a tree of nodes whose object property
// holds its own class, for the depth limit. Include from one test source per program.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/TestClasses.h"

namespace test_classes {

// A node with a text and a child node of its own class, Depth levels further down.
class TTestNode : public TPersistent {
  RTL_CLASS_INFO(TTestNode, TPersistent, "TestTrees")

 public:
  explicit TTestNode(int Depth = 0) {
    if (Depth > 0) FChild = std::make_unique<TTestNode>(Depth - 1);
  }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value) { FText = Value; }
  TTestNode* Child() const { return FChild.get(); }

 private:
  std::string FText;
  std::unique_ptr<TTestNode> FChild;
};

// A control with a chain of six nodes below it: Root.Child.Child.Child.Child.Child.
class TTestTree : public TTestControl {
  RTL_CLASS_INFO(TTestTree, TTestControl, "TestTrees")

 public:
  using TTestControl::TTestControl;
  TTestNode* Root() const { return FRoot.get(); }

 private:
  std::unique_ptr<TTestNode> FRoot = std::make_unique<TTestNode>(5);
};

inline void RegisterFormsTestClasses() {
  RegisterTestClasses();
  RegisterClass(TTestNode::StaticClassInfo(),
                {StringProperty<TTestNode>("Text", &TTestNode::Text, &TTestNode::SetText),
                 ObjectProperty<TTestNode, TTestNode>("Child", &TTestNode::Child)});
  RegisterClass(TTestTree::StaticClassInfo(),
                {ObjectProperty<TTestTree, TTestNode>("Root", &TTestTree::Root)});
}

}  // namespace test_classes
