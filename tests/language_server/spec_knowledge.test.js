// What kivls tells a spec author about what the build makes of the spec:
// hover with symbol numbers, header macros and prototypes (checked against
// the header kivg writes for the same spec), the check value's code lens, go
// to definition and links, the outline, completion, semantic tokens and
// documentation comments, all through the protocol client library.
'use strict';

const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Server, workspace, fileUri, protocol, KIVG } = require('./harness');

// The search path of every test: the workspace folder, then its inc/.
const INCLUDE_PATH = ['', 'inc'];

async function started(root) {
  const server = new Server({ cwd: root });
  await server.initialize({
    rootUri: fileUri(root),
    initializationOptions: { includePath: INCLUDE_PATH },
  });
  return server;
}

// kivg's outputs for root/main.kivs, by file name.
function generate(root) {
  execFileSync(KIVG, ['-q', 'main.kivs'], {
    cwd: root, env: Object.assign({}, process.env,
                                   { KIV_SPEC_INCLUDE: INCLUDE_PATH.join(';') }),
  });
  const outputs = {};
  for (const name of ['main.kivec', 'main.h', 'main.c'])
    outputs[name] = fs.readFileSync(path.join(root, name));
  return outputs;
}

// The position of the `occurrence`-th needle of the text, `into` characters
// into it.
function at(text, needle, occurrence = 1, into = 0) {
  let index = -1;
  for (let i = 0; i < occurrence; ++i) {
    index = text.indexOf(needle, index + 1);
    assert.notStrictEqual(index, -1, `no ${needle} in the text`);
  }
  const before = text.slice(0, index + into).split('\n');
  return { line: before.length - 1, character: before[before.length - 1].length };
}

function request(server, method, uri, extra = {}) {
  return server.connection.sendRequest(method,
    Object.assign({ textDocument: { uri } }, extra));
}

async function hover(server, uri, position) {
  const answer = await request(server, 'textDocument/hover', uri, { position });
  return answer === null ? null : answer.contents.value;
}

// The C lines a hover quotes from the header: its ```c blocks.
function cBlocks(markdown) {
  return [...markdown.matchAll(/```c\n([\s\S]*?)```/g)].map((m) => m[1]);
}

// Every C block of the hover is the header's own text: each macro line is
// one of the header's lines, a prototype is the header's as it stands.
function assertFromHeader(markdown, header, what) {
  const blocks = cBlocks(markdown);
  assert.ok(blocks.length > 0, `${what}: no header text in ${markdown}`);
  const lines = new Set(header.split('\n'));
  for (const block of blocks) {
    if (block.startsWith('#define ')) {
      for (const line of block.trimEnd().split('\n'))
        assert.ok(lines.has(line), `${what}: not in the header: ${line}`);
    } else {
      assert.ok(header.includes('\n' + block), `${what}: not in the header:\n${block}`);
    }
  }
}

function macroNumber(header, name) {
  const match = new RegExp(`#define KIV_APP_main_SYM_${name} (-?\\d+)\\n`).exec(header);
  assert.ok(match, `no macro for ${name}`);
  return Number(match[1]);
}

const INCLUDED = [
  '# The largest batch a call takes.',
  'limit = 10',
  '',
].join('\n');

const GEOMETRY = 'def area(width, height=1.5) = GeoArea\n';

// One spec without imports or features (app spec encoding V = 0) and one
// with an import and the class feature (V >= 1): the bare name `pending` has
// an entry in the first and none in the second.
const PLAIN = [
  'include shared',
  '# Greets someone by name.',
  'def greet(name, punctuation="!") = AppGreet',
  'def shout(who, *more, **options) = AppShout',
  'pending',
  'ratio = -2',
  'def welcome(a, b) = AppGreet',
  '',
].join('\n');

const RICH = [
  '+class',
  'include shared',
  'import geometry as geo',
  'def greet(name, punctuation="!") = AppGreet  # says hello',
  'pending',
  'class Shape:',
  '    def scale(self, factor) = ShapeScale',
  '    sides = 4',
  'sys',
  '',
].join('\n');

test('each hover kind, with the numbers and text of kivg\'s own header',
  async () => {
    for (const [label, text] of [['V = 0', PLAIN], ['V >= 1', RICH]]) {
      const root = workspace({
        'main.kivs': text, 'inc/shared.kivs': INCLUDED, 'geometry.kivs': GEOMETRY,
      });
      const outputs = generate(root);
      const header = outputs['main.h'].toString();
      const source = outputs['main.c'].toString();
      const server = await started(root);
      const uri = fileUri(path.join(root, 'main.kivs'));
      assert.deepStrictEqual(await server.check(uri, text), [], label);

      const show = (needle, occurrence, into) =>
        hover(server, uri, at(text, needle, occurrence, into));

      const greet = await show('greet', 1, 2);
      assert.match(greet, /^\*\*function\*\* `greet` `\(name, punctuation="!"\)` bound to the C function `AppGreet`/);
      assertFromHeader(greet, header, `${label} greet`);
      assert.ok(greet.includes('KivRunResult AppGreet\n    (KivEngine *,\n' +
        '     KivDataEntry *_name,\n     KivDataEntry *_punctuation,\n' +
        '     KivDataEntry **returnValue);'), greet);
      assert.ok(greet.includes(`#define KIV_APP_main_SYM_greet ${macroNumber(header, 'greet')}\n`));
      assert.ok(greet.includes(`#define KIV_APP_main_SYM_punctuation ${macroNumber(header, 'punctuation')}\n`));

      const parameter = await show('punctuation');
      assert.ok(parameter.includes(`positional, number ${macroNumber(header, 'punctuation')}`), parameter);
      assert.ok(parameter.includes('Default: String "!" (1 byte), coded `05 00 00 00 01 21`'), parameter);
      assertFromHeader(parameter, header, `${label} punctuation`);

      const constant = await hover(server, uri, at(text, 'pending'));
      assert.ok(constant.startsWith('**bare name** `pending` (no value)'), constant);
      assert.ok(constant.includes(`Number ${macroNumber(header, 'pending')}.`), constant);
      assertFromHeader(constant, header, `${label} pending`);
      // The choice between the two encodings shows in the bare name's entry.
      if (label === 'V = 0') {
        assert.ok(constant.includes('Encoded spec entry (app spec encoding 0): `FE`'), constant);
      } else {
        assert.ok(constant.includes('No entry in the encoded spec (app spec encoding 2).'), constant);
      }

      const lens = await request(server, 'textDocument/codeLens', uri);
      const checkValue = /, 0x([0-9A-F]{8}), KivDispatch_main/.exec(source)[1];
      assert.strictEqual(lens.length, 1);
      assert.deepStrictEqual(lens[0].range, { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } });
      assert.match(lens[0].command.title, new RegExp(`^Check value 0x${checkValue}, \\d+ names numbered \\(64 to \\d+\\)$`));
      // The same value the spec file holds at offset 5.
      assert.strictEqual(outputs['main.kivec'].readUInt32BE(5).toString(16).toUpperCase().padStart(8, '0'), checkValue);

      const include = await show('shared');
      assert.strictEqual(include, '**include** `shared`\n\nReads `' +
        path.join(root, 'inc/shared.kivs') + '`.');

      if (label === 'V = 0') {
        const value = await show('ratio');
        assert.ok(value.includes('Value: Integer -2, coded `03 FF FF FF FE`'), value);
        assert.ok(value.includes('Encoded spec entry (app spec encoding 0): `FF 03 FF FF FF FE`'), value);
        const groups = await show('more');
        assert.ok(groups.includes('tuple group'), groups);
        const shout = await show('shout');
        assert.ok(shout.includes('     KivDataEntry *_more, /* tuple group */\n' +
          '     KivDataEntry *_options, /* dictionary group */\n'), shout);
        assertFromHeader(shout, header, 'shout');
        // A later binding of a C function (in walk order, which is name
        // order) gets the first one's prototype.
        const welcome = await show('welcome');
        assert.ok(welcome.includes('The prototype is that of the first definition bound to `AppGreet`: `greet` at `main.kivs:3:5`.'), welcome);
        assert.ok(welcome.includes('KivDataEntry *_punctuation'), welcome);
        assertFromHeader(welcome, header, 'welcome');
        assert.ok(!greet.includes('The prototype is that of'), greet);
      } else {
        const alias = await show('geo');
        const geometry = path.join(root, 'geometry.kivs');
        assert.ok(alias.startsWith('**import** module `geometry` as `geo`\n\nRead from `' + geometry + '`.\n\n' +
          'Module symbol 1 (the engine\'s -1); the alias has number ' + macroNumber(header, 'geo') + '.'), alias);
        assert.deepStrictEqual(await show('geometry'), alias);
        assertFromHeader(alias, header, 'geo');

        const shape = await show('Shape');
        assert.ok(shape.startsWith('**class** `Shape`: 2 members\n\nNumber ' + macroNumber(header, 'Shape') + '.'), shape);
        assert.ok(shape.includes('Encoded spec entry (app spec encoding 2): `FE 80 00 00 ' +
          macroNumber(header, 'Shape').toString(16).toUpperCase() + '`'), shape);

        const member = await show('scale');
        assertFromHeader(member, header, 'scale');
        assert.match(member, /its qualified name `Shape:scale` has number \d+, which only the encoded spec holds/);

        const feature = await show('+class', 1, 1);
        assert.ok(feature.includes('`__init__` 3 `__get__` 4 `__func__` 7 `__call__` 8'), feature);
        assert.ok(feature.endsWith('On after the last source file.'), feature);

        const reserved = await show('sys');
        assert.ok(reserved.includes('`sys` is a reserved name: number 0.'), reserved);
        assert.strictEqual(macroNumber(header, 'sys'), 0);
      }
      assert.strictEqual(await server.stop(), 0);
    }
  });

test('an included document is explained with its includer\'s numbers',
  async () => {
    const root = workspace({
      'main.kivs': RICH, 'inc/shared.kivs': INCLUDED, 'geometry.kivs': GEOMETRY,
    });
    const header = generate(root)['main.h'].toString();
    const server = await started(root);
    const main = fileUri(path.join(root, 'main.kivs'));
    const shared = fileUri(path.join(root, 'inc/shared.kivs'));
    await server.check(main, RICH);
    await server.check(shared, INCLUDED);
    const limit = await hover(server, shared, at(INCLUDED, 'limit'));
    assert.ok(limit.includes(`Number ${macroNumber(header, 'limit')}.`), limit);
    assert.ok(limit.endsWith('---\n\nThe largest batch a call takes.'), limit);
    assert.strictEqual(await server.stop(), 0);
  });

test('documentation comments are shown and leave kivg\'s outputs as they were',
  async () => {
    const documented = [
      '# Adds two numbers.',
      '#',
      '#   Both must be integers.',
      'def add(a, b) = Add',
      '',
      '# Not this one: a blank line stands between.',
      '',
      'x = 1  # the trailing comment',
      'class_count = "#1"  # after a string that holds a number sign',
      '# Above wins over trailing.',
      'y = 2  # trailing',
      'z = 3',
      '',
    ].join('\n');
    const bare = documented.split('\n')
      .filter((line) => !line.startsWith('#'))
      .map((line) => line.replace(/ {2}# .*$/, ''))
      .join('\n');
    const root = workspace({ 'main.kivs': documented });
    const withComments = generate(root);
    fs.writeFileSync(path.join(root, 'main.kivs'), bare);
    const withoutComments = generate(root);
    for (const name of Object.keys(withComments))
      assert.ok(withComments[name].equals(withoutComments[name]), `${name} differs`);
    fs.writeFileSync(path.join(root, 'main.kivs'), documented);

    const server = await started(root);
    const uri = fileUri(path.join(root, 'main.kivs'));
    await server.check(uri, documented);
    const documentation = async (needle) => {
      const text = await hover(server, uri, at(documented, needle));
      const cut = text.indexOf('\n\n---\n\n');
      return cut === -1 ? null : text.slice(cut + 7);
    };
    const rows = [
      ['add', 'Adds two numbers.\n\n  Both must be integers.'],
      ['x =', 'the trailing comment'],
      ['class_count', 'after a string that holds a number sign'],
      ['y =', 'Above wins over trailing.'],
      ['z =', null],
    ];
    for (const [needle, expected] of rows)
      assert.strictEqual(await documentation(needle), expected, needle);
    assert.strictEqual(await server.stop(), 0);
  });

test('definition and links lead into included and imported files, saved or not',
  async () => {
    const root = workspace({
      'inc/shared.kivs': INCLUDED, 'geometry.kivs': GEOMETRY,
    });
    const server = await started(root);
    const main = fileUri(path.join(root, 'main.kivs'));
    const draft = fileUri(path.join(root, 'inc/draft.kivs'));
    const text = [
      'include shared',
      'include "draft"',
      'import geometry as geo',
      'import "geometry" as g2',
      'x = 1',
      'def f(a) = F',
      'x = 2',
      'del f, limit',
      'include missing',
      '',
    ].join('\n');
    // The draft exists only in the editor.
    await server.open(draft, 'drafted = True\n');
    const published = await server.check(main, text);
    assert.deepStrictEqual(published.map((d) => d.message),
      ['Name \'x\' redefined', 'Error opening missing.kivs: No such file or directory']);

    const start = { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } };
    const definition = (needle, occurrence = 1) => request(server,
      'textDocument/definition', main, { position: at(text, needle, occurrence) });
    const rows = [
      ['shared', 1, { uri: fileUri(path.join(root, 'inc/shared.kivs')), range: start }],
      ['draft', 1, { uri: draft, range: start }],
      ['geometry', 1, { uri: fileUri(path.join(root, 'geometry.kivs')), range: start }],
      ['geo\n', 1, { uri: fileUri(path.join(root, 'geometry.kivs')), range: start }],
      ['"geometry"', 1, { uri: fileUri(path.join(root, 'geometry.kivs')), range: start }],
      // The definition a del removes, also in an included file.
      ['f, limit', 1, { uri: main, range: { start: { line: 5, character: 4 }, end: { line: 5, character: 5 } } }],
      ['limit', 1, { uri: fileUri(path.join(root, 'inc/shared.kivs')),
                     range: { start: { line: 1, character: 0 }, end: { line: 1, character: 5 } } }],
      // A redefinition leads to the definition it replaces.
      ['x = 2', 1, { uri: main, range: { start: { line: 4, character: 0 }, end: { line: 4, character: 1 } } }],
      ['x = 1', 1, null],
      ['missing', 1, null],
    ];
    for (const [needle, occurrence, expected] of rows)
      assert.deepStrictEqual(await definition(needle, occurrence), expected, needle);

    const links = await request(server, 'textDocument/documentLink', main);
    assert.deepStrictEqual(links.map((l) => [l.range.start.line, l.range.start.character,
                                             l.range.end.character, l.target]), [
      [0, 8, 14, fileUri(path.join(root, 'inc/shared.kivs'))],
      [1, 8, 15, draft],
      [2, 7, 15, fileUri(path.join(root, 'geometry.kivs'))],
      [3, 7, 17, fileUri(path.join(root, 'geometry.kivs'))],
    ]);
    assert.strictEqual(await server.stop(), 0);
  });

test('the outline nests classes, and workspace symbols reach included files',
  async () => {
    const root = workspace({ 'inc/shared.kivs': INCLUDED });
    const server = await started(root);
    const uri = fileUri(path.join(root, 'main.kivs'));
    const text = [
      '+class',
      'include shared',
      'class Outer:',
      '    def open(self, mode="r") = OuterOpen',
      '    class Inner:',
      '        depth = 2',
      '        bare',
      '    after = None',
      'def top() = Top',
      '',
    ].join('\n');
    await server.check(uri, text);
    const shape = (symbols) => symbols.map((s) => {
      const row = [s.name, s.kind, s.detail || '', s.range.start.line, s.range.end.line];
      return s.children ? [...row, shape(s.children)] : row;
    });
    assert.deepStrictEqual(shape(await request(server, 'textDocument/documentSymbol', uri)), [
      ['shared', 1, path.join(root, 'inc/shared.kivs'), 1, 1],
      ['Outer', 5, '', 2, 7, [
        ['open', 6, '(self, mode="r") = OuterOpen', 3, 3],
        ['Inner', 5, '', 4, 6, [
          ['depth', 14, '2', 5, 5],
          ['bare', 13, '', 6, 6],
        ]],
        ['after', 14, 'None', 7, 7],
      ]],
      ['top', 12, '() = Top', 8, 8],
    ]);

    const query = async (text) => (await server.connection.sendRequest(
      'workspace/symbol', { query: text }))
      .map((s) => [s.name, s.containerName || '', path.basename(s.location.uri)]).sort();
    assert.deepStrictEqual(await query(''), [
      ['Inner', 'Outer', 'main.kivs'],
      ['Outer', '', 'main.kivs'],
      ['after', 'Outer', 'main.kivs'],
      ['bare', 'Outer:Inner', 'main.kivs'],
      ['depth', 'Outer:Inner', 'main.kivs'],
      ['limit', '', 'shared.kivs'],
      ['open', 'Outer', 'main.kivs'],
      ['top', '', 'main.kivs'],
    ]);
    // A query matches any part of a name, whatever its case.
    assert.deepStrictEqual(await query('I'), [
      ['Inner', 'Outer', 'main.kivs'],
      ['limit', '', 'shared.kivs'],
    ]);
    assert.strictEqual(await server.stop(), 0);
  });

test('completion in each context', async () => {
  const root = workspace({
    'inc/shared.kivs': INCLUDED, 'geometry.kivs': GEOMETRY, 'inc/notes.txt': '',
  });
  const server = await started(root);
  const prefix = [
    'def greet(name) = AppGreet',
    'def two(a, b) = AppTwo',
    'x = 1',
    'class C:',
    '    inner = 2',
    '    def m(self) = CM',
    '',
  ].join('\n');
  const rows = [
    ['statement keywords', '', ['class', 'def', 'del', 'import', 'include', 'lib']],
    ['keywords for a word begun', 'de', ['class', 'def', 'del', 'import', 'include', 'lib']],
    ['feature', '+', ['class']],
    ['feature being typed', '-cl', ['class']],
    ['constant value', 'y = ', ['False', 'None', 'True']],
    ['parameter default', 'def f(a = ', ['False', 'None', 'True']],
    ['names in scope', 'del ', ['C', 'greet', 'two', 'x']],
    ['next name in scope', 'del x, ', ['C', 'greet', 'two', 'x']],
    ['names of a class body', '    del ', ['inner', 'm']],
    ['include', 'include ', ['geometry', 'main', 'shared']],
    ['import', 'import ', ['geometry', 'main', 'shared']],
    ['import string', 'import "', ['geometry', 'main', 'shared']],
    ['C names', 'def again(p) = ', ['AppGreet', 'AppTwo', 'CM']],
    ['nothing after an alias', 'import geometry as ', []],
  ];
  const uri = fileUri(path.join(root, 'main.kivs'));
  await server.check(uri, prefix);
  let version = 1;
  for (const [name, line, expected] of rows) {
    const text = prefix + line;
    const next = ++version;
    const published = server.next(uri, (p) => p.version === next);
    await server.change(uri, next, [{ text }]);
    await published;
    const items = await request(server, 'textDocument/completion', uri,
      { position: { line: 6, character: line.length } });
    assert.deepStrictEqual(items.map((i) => i.label).sort(), expected, name);
    if (name === 'C names') {
      assert.deepStrictEqual(items.find((i) => i.label === 'AppTwo').detail,
        'Bound by two with 2 parameters: another definition bound to it must have as many');
    }
  }
  assert.strictEqual(await server.stop(), 0);
});

test('semantic tokens colour names by what they are', async () => {
  const root = workspace({ 'geometry.kivs': GEOMETRY });
  const server = new Server({ cwd: root });
  const { capabilities } = await server.initialize({
    rootUri: fileUri(root), initializationOptions: { includePath: INCLUDE_PATH },
  });
  const legend = capabilities.semanticTokensProvider.legend.tokenTypes;
  // A type the protocol does not know is one the VS Code extension
  // declares, so that themes colour it as its super type.
  const manifest = JSON.parse(fs.readFileSync(
    path.join(process.env.KIV_SOURCE_DIR, 'editor/vscode/package.json'), 'utf8'));
  const standard = Object.values(protocol.SemanticTokenTypes);
  assert.deepStrictEqual(legend.filter((type) => !standard.includes(type)),
    manifest.contributes.semanticTokenTypes.map((type) => type.id));
  for (const type of manifest.contributes.semanticTokenTypes)
    assert.ok(standard.includes(type.superType), type.id);
  const uri = fileUri(path.join(root, 'main.kivs'));
  const text = [
    '+class',
    'import geometry as geo',
    'def f(a, *b) = CF',
    'k = 1',
    'bare',
    'class C:',
    '    def m(self) = CM',
    'del f, k, bare',
    '',
  ].join('\n');
  await server.check(uri, text);
  const initialized = await server.connection.sendRequest('textDocument/semanticTokens/full', { textDocument: { uri } });
  const modifiers = capabilities.semanticTokensProvider.legend.tokenModifiers;
  const lines = text.split('\n');
  const decoded = [];
  let line = 0;
  let character = 0;
  const data = initialized.data;
  for (let i = 0; i < data.length; i += 5) {
    line += data[i];
    character = data[i] === 0 ? character + data[i + 1] : data[i + 1];
    const mods = modifiers.filter((_, bit) => data[i + 4] & (1 << bit));
    decoded.push([lines[line].substr(character, data[i + 2]), legend[data[i + 3]], ...mods]);
  }
  assert.deepStrictEqual(decoded, [
    ['geometry', 'namespace'], ['geo', 'namespace', 'declaration'],
    ['f', 'function', 'declaration'], ['a', 'parameter', 'declaration'],
    ['b', 'parameter', 'declaration'], ['CF', 'cFunction'],
    ['k', 'variable', 'declaration', 'readonly'], ['bare', 'variable', 'declaration'],
    ['C', 'class', 'declaration'], ['m', 'function', 'declaration'],
    ['self', 'parameter', 'declaration'], ['CM', 'cFunction'],
    ['f', 'function'], ['k', 'variable', 'readonly'], ['bare', 'variable'],
  ]);
  assert.strictEqual(await server.stop(), 0);
});

test('every request at every position of broken documents is answered',
  async () => {
    const root = workspace({ 'geometry.kivs': GEOMETRY });
    const server = await started(root);
    const uri = fileUri(path.join(root, 'broken.kivs'));
    let nested = '+class\n';
    for (let depth = 0; depth < 150; ++depth)
      nested += ' '.repeat(depth) + `class C${depth}:\n`;
    nested += ' '.repeat(150) + 'x = 1\n' + ' '.repeat(150) + 'del x\n';
    const documents = [
      'x = "unterminated\ny = \'\\x4\'\n',
      'def f(a, b = 1, *c) = \ndef g(\ndef (a) = G\n',
      'class A:\n  class B:\n    def m(\n  x\n',
      '\tdel\n+\n-\nimport\ninclude\nimport geometry as\ndel ,\n',
      'x = 1\r\ny\u00e9 = 2\r\nz = \u{1F600}\r\n',
      'def f(a, \\\n  b) = F \\\n',
      '\u0000\u0001\u00ff include "geometry" ) = ( ** *\n',
      nested,
    ];
    let version = 1;
    await server.check(uri, '');
    for (const text of documents) {
      const next = ++version;
      const published = server.next(uri, (p) => p.version === next);
      await server.change(uri, next, [{ text }]);
      await published;
      const lines = text.split(/\r?\n/);
      for (let line = 0; line < lines.length; ++line) {
        for (let character = 0; character <= lines[line].length; ++character) {
          const position = { line, character };
          for (const method of ['textDocument/hover', 'textDocument/definition',
                                'textDocument/completion'])
            await request(server, method, uri, { position });
        }
      }
      for (const method of ['textDocument/documentSymbol', 'textDocument/documentLink',
                            'textDocument/semanticTokens/full', 'textDocument/codeLens'])
        await request(server, method, uri);
      await server.connection.sendRequest('workspace/symbol', { query: 'C' });
    }
    // The nested classes' outline stops deepening, and the del in the
    // innermost class still leads to what it removes.
    const outline = await request(server, 'textDocument/documentSymbol', uri);
    let depth = 0;
    for (let level = outline; level.length > 0; level = level[level.length - 1].children || [])
      ++depth;
    assert.ok(depth > 1 && depth <= 66, `outline depth ${depth}`);
    assert.deepStrictEqual(await request(server, 'textDocument/definition', uri,
      { position: { line: 152, character: 154 } }),
      { uri, range: { start: { line: 151, character: 150 }, end: { line: 151, character: 151 } } });
    assert.strictEqual(await server.stop(), 0);
  });
