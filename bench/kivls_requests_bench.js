// Measures kivls's hover and definition answers through the protocol client
// library, as an editor asks them once a document has been checked: the
// first of each (which numbers the last check's model and indexes it), then
// the median and worst of many more on names spread over the whole spec,
// all from the same check.
//   node bench/kivls_requests_bench.js KIVLS SPEC_DIR REQUESTS
// SPEC_DIR holds main.kivs and the modules it imports (kiv_synthetic_spec).
// Prints one JSON line.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { performance } = require('node:perf_hooks');
const rpc = require('vscode-jsonrpc/node');
const protocol = require('vscode-languageserver-protocol');

const [kivls, specDir, requestsArg] = process.argv.slice(2);
const requests = Number(requestsArg);

async function main() {
  const mainPath = path.join(specDir, 'main.kivs');
  const text = fs.readFileSync(mainPath, 'utf8');
  const lines = text.split('\n');
  // Function names and import module names spread evenly over the spec.
  const functions = [];
  const imports = [];
  lines.forEach((line, number) => {
    if (line.startsWith('def ')) functions.push({ line: number, character: 5 });
    if (line.startsWith('import ')) imports.push({ line: number, character: 8 });
  });
  const spread = (positions, count) => Array.from({ length: count }, (_, i) =>
    positions[Math.floor((i * positions.length) / count)]);

  const child = spawn(kivls, [], { cwd: specDir, stdio: ['pipe', 'pipe', 'inherit'] });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout),
    new rpc.StreamMessageWriter(child.stdin));
  let checked;
  const published = new Promise((resolve) => { checked = resolve; });
  connection.onNotification(protocol.PublishDiagnosticsNotification.type, checked);
  connection.listen();
  await connection.sendRequest(protocol.InitializeRequest.type, {
    processId: process.pid, rootUri: 'file://' + specDir, capabilities: {},
    initializationOptions: { includePath: [''] },
  });
  await connection.sendNotification(protocol.InitializedNotification.type, {});
  const uri = 'file://' + mainPath;
  await connection.sendNotification(protocol.DidOpenTextDocumentNotification.type,
    { textDocument: { uri, languageId: 'kivs', version: 1, text } });
  await published;

  const timed = async (method, position, answered) => {
    const start = performance.now();
    const answer = await connection.sendRequest(method,
      { textDocument: { uri }, position });
    if ((answer !== null) !== answered)
      throw new Error(`${method} at ${JSON.stringify(position)}: ${answer}`);
    return performance.now() - start;
  };
  const measure = async (method, positions, answered = true) => {
    const first = await timed(method, positions[0], answered);
    const times = [];
    for (const position of spread(positions, requests))
      times.push(await timed(method, position, answered));
    times.sort((a, b) => a - b);
    return { firstMs: first, medianMs: times[Math.floor(times.length / 2)],
             worstMs: times[times.length - 1] };
  };
  // The first request of all finds the check unnumbered and unindexed.
  const hover = await measure('textDocument/hover',
    [functions[Math.floor(functions.length / 2)], ...functions]);
  const definition = await measure('textDocument/definition', imports);
  // A function's name leads to the definition it replaces; the synthetic
  // spec replaces none, so these look the whole way and find nothing.
  const noDefinition = await measure('textDocument/definition', functions,
                                     false);

  await connection.sendRequest(protocol.ShutdownRequest.type);
  await connection.sendNotification(protocol.ExitNotification.type);
  console.log(JSON.stringify({ lines: lines.length, hover, definition,
                              noDefinition }));
}

main().catch((error) => { console.error(error); process.exit(1); });
