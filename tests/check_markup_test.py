#!/usr/bin/env python3
"""Known-bad and known-good QML text elements for scripts/check-markup."""
import importlib.machinery
import importlib.util
import os
import sys
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'scripts', 'check-markup')
loader = importlib.machinery.SourceFileLoader('check_markup', SCRIPT)
module_description = importlib.util.spec_from_loader('check_markup', loader)
check = importlib.util.module_from_spec(module_description)
loader.exec_module(check)

# Each must be refused once: it may draw a string from outside as markup.
BAD = [
    'Text { text: model.title }',
    'Label { text: model.title }',
    'T.Label { text: model.title }',
    'Text {\n    text: model.title\n    Rectangle { textFormat: Text.PlainText }\n}',
    'AppText { textFormat: Text.RichText }',
    'AppText { textFormat: Text.StyledText }',
    'AppText { textFormat: Text.AutoText }',
    'AppText { textFormat: Text.MarkdownText }',
    'TextEdit { textFormat: TextEdit.RichText }',
    'AppText { textFormat: root.format }',
    'AppText {\n    textFormat: Text.RichText\n    // markup-safe: on another line\n}',
    'Item {\n    property Component delegate: Text { text: modelData }\n}',
]

# Each must pass.
GOOD = [
    'Text { text: model.title; textFormat: Text.PlainText }',
    'Text {\n    textFormat: Text.PlainText\n    text: model.title\n}',
    'Label { textFormat: Text.PlainText }',
    'AppText { text: model.title }',
    'TextEdit { text: model.title }',
    'TextArea { text: model.title }',
    'AppText { textFormat: Text.StyledText } // markup-safe: escaped run by run in C++',
    'AppText {\n    textFormat: Text.RichText // markup-safe: built from escaped runs\n}',
    '// Text { text: model.title }',
    'AppText { text: "Text { }" }',
    'AppText { text: "textFormat: Text.RichText" }',
    'FlatText { text: model.title }',
    'Item { Text.elide: Text.ElideRight }',
]


class CheckMarkupTest(unittest.TestCase):
    def test_refuses_markup_from_outside(self):
        for snippet in BAD:
            with self.subTest(snippet=snippet):
                self.assertEqual(len(check.findings_in_text(snippet + '\n')), 1)

    def test_lets_plain_and_explained_text_pass(self):
        for snippet in GOOD:
            with self.subTest(snippet=snippet):
                self.assertEqual(check.findings_in_text(snippet + '\n'), [])

    def test_reports_the_line_of_the_element(self):
        text = 'Item {\n    Column {\n        Text {\n            text: name\n        }\n    }\n}\n'
        self.assertEqual([line for line, _ in check.findings_in_text(text)], [3])


if __name__ == '__main__':
    sys.exit(unittest.main())
