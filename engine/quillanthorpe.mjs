#!/usr/bin/env node
// The Quillanthorpe engine stand-in. Commands:
//   init --root <root> [--locator]   set up a logbook (and record it in the locator)
//   serve [--port <n>] [--root <root>] [--web <dir>] [--heartbeat-ms <n>]   serve the API and the interface
//          (the root: --root, else QUILLANTHORPE_ROOT, else the locator, else the defaults)
//   record --action <read|write|session> --agent <id> [--client <id>] [--project <slug>]
//          [--file <id>] [--tool <name>] [--port <n>]   report an AI's action to the running engine
//          [--stdin]   (a session ends with a tool name containing "end", such as session_end;
//          --stdin reads the hook's JSON payload for the event, tool and file path)
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import v8 from 'node:v8';
import { setupRoot, writeLocator } from './lib/setup.mjs';
import { resolveRoot, resolveWebDir } from './lib/locations.mjs';
import { startEngine } from './server.mjs';
import { recordAction, readStdinJson } from './lib/record-client.mjs';

const scriptDir = path.dirname(fileURLToPath(import.meta.url));

const OPTIONS = {
  root: { type: 'string' },
  locator: { type: 'boolean', default: false },
  port: { type: 'string' },
  web: { type: 'string' },
  action: { type: 'string' },
  agent: { type: 'string' },
  client: { type: 'string' },
  project: { type: 'string' },
  file: { type: 'string' },
  tool: { type: 'string' },
  'heartbeat-ms': { type: 'string' },
  stdin: { type: 'boolean', default: false },
};

function fail(message) {
  process.stderr.write(`${message}\n`);
  process.exit(1);
}

function wholeNumber(value, fallback, min, max, what) {
  if (value === undefined) return fallback;
  const number = Number(value);
  if (!Number.isInteger(number) || number < min || number > max) fail(`Not a ${what}: ${value}`);
  return number;
}

const portOption = (value, fallback) => wholeNumber(value, fallback, 0, 65535, 'port number');

async function main() {
  let parsed;
  try {
    parsed = parseArgs({ args: process.argv.slice(2), options: OPTIONS, allowPositionals: true, strict: true });
  } catch (error) {
    fail(error.message);
  }
  const { values, positionals } = parsed;
  const command = positionals[0];

  if (command === 'init') {
    if (values.root === undefined || values.root === '') fail('init needs --root <folder>.');
    try {
      await setupRoot(values.root);
      if (values.locator) await writeLocator(values.root);
    } catch (error) {
      fail(`Could not set up ${values.root}: ${error.message}`);
    }
    process.stdout.write(`Set up ${values.root}\n`);
    return;
  }

  if (command === 'serve') {
    const root = values.root ?? resolveRoot();
    const webDir = resolveWebDir(values.web, scriptDir);
    const port = portOption(values.port, 47821);
    const heartbeatMs = wholeNumber(values['heartbeat-ms'], 15000, 10, 3600000, 'heartbeat period in ms');
    // The index of a big project is many small objects that all stay. V8 would
    // grow its young generation to 32 MB while they are made (it grows when much
    // survives) and keep it, empty, for as long as the engine runs: the engine
    // keeps the size it starts with, which costs a few more short collections.
    v8.setFlagsFromString('--semi-space-growth-factor=1');
    let engine;
    try {
      engine = await startEngine({ root, port, webDir, heartbeatMs });
    } catch (error) {
      fail(`Could not serve on 127.0.0.1:${port}: ${error.message}`);
    }
    const stop = () => engine.close().then(() => process.exit(0));
    process.on('SIGTERM', stop);
    process.on('SIGINT', stop);
    // The engine outlives the program that started it.
    process.on('SIGHUP', () => {});
    return;
  }

  if (command === 'record') {
    try {
      const payload = values.stdin ? await readStdinJson() : null;
      const port = portOption(values.port, Number(process.env.QUILLANTHORPE_PORT) || 47821);
      const answer = await recordAction({ ...values, port, payload });
      process.stdout.write(`${answer.recorded ? 'recorded' : 'not recorded (capture is paused)'}\n`);
    } catch (error) {
      fail(`Could not record: ${error.message}`);
    }
    return;
  }

  fail('Usage: quillanthorpe.mjs init --root <folder> [--locator] | serve [--port <n>] | record --action <read|write|session> --agent <id>');
}

main();
