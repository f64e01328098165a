// What the window benchmarks share: a run of their own inside a private
// network namespace with a virtual display and a session bus, and the
// process trees of the programs they start.
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { createConnection } from 'node:net';

export const ENGINE_PORT = 47821;

/**
 * Runs this script again inside a network namespace of its own, under
 * xvfb-run and a session bus, and exits with its code; returns at once in
 * that second run. So a busy port 47821 cannot spoil a measurement.
 */
export function enterPrivateDisplay(screen = '1920x1080x24') {
  if (process.env.VQ_BENCH_PRIVATE_NETWORK === '1') return;
  const inner = [`ip link set lo up && exec xvfb-run -a -s "-screen 0 ${screen}" dbus-run-session -- "$@"`];
  const args = [...(process.getuid() === 0 ? [] : ['-r']), '-n', '--', 'sh', '-c', ...inner, 'sh', process.execPath, ...process.argv.slice(1)];
  const result = spawnSync('unshare', args, { stdio: 'inherit', env: { ...process.env, VQ_BENCH_PRIVATE_NETWORK: '1' } });
  if (result.error) {
    console.error(`unshare: ${result.error.message}`);
    process.exit(1);
  }
  process.exit(result.status ?? 1);
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function parentsByPid() {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {}
  }
  return parents;
}

/** Every process below `pid`, itself included. */
export function tree(pid) {
  const parents = parentsByPid();
  const found = [pid];
  for (let i = 0; i < found.length; ++i)
    for (const [child, parent] of parents) if (parent === found[i]) found.push(child);
  return found;
}

/** Processes whose environment holds `entry` exactly: the engines that a shell we started started in turn. */
export function processesWithEnvironment(entry) {
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name) || Number(name) === process.pid) continue;
    try {
      if (readFileSync(`/proc/${name}/environ`, 'latin1').split('\0').includes(entry)) found.push(Number(name));
    } catch {}
  }
  return found;
}

/** CPU seconds (user and system) spent so far by the processes of the tree. */
export function cpuSeconds(pid) {
  const tick = 100; // USER_HZ on Linux
  let total = 0;
  for (const member of tree(pid)) {
    try {
      const stat = readFileSync(`/proc/${member}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / tick;
    } catch {}
  }
  return total;
}

/** Resident memory of one process, MiB. */
export function residentMib(pid) {
  try {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? NaN) / 1024;
  } catch {
    return NaN;
  }
}

const started = new Set();
const cleanups = [];

export function killTree(pid) {
  for (const member of tree(pid).reverse()) {
    try {
      process.kill(member, 'SIGKILL');
    } catch {}
  }
  started.delete(pid);
}

/** Remembers a child, so that it and its children end with this script whatever happens. */
export function track(child) {
  started.add(child.pid);
  child.once('exit', () => started.delete(child.pid));
  return child;
}

/** Runs `cleanup` too when the script ends. */
export function atExit(cleanup) {
  cleanups.push(cleanup);
}

function killEverything() {
  for (const pid of [...started]) killTree(pid);
  for (const cleanup of cleanups) cleanup();
}
process.on('exit', killEverything);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'])
  process.on(signal, () => {
    killEverything();
    process.exit(130);
  });

export const exited = (child) =>
  new Promise((resolve) => (child.exitCode !== null || child.signalCode !== null ? resolve() : child.once('exit', resolve)));

export function portOpen(port = ENGINE_PORT) {
  return new Promise((resolve) => {
    const socket = createConnection({ host: '127.0.0.1', port });
    socket.once('connect', () => (socket.destroy(), resolve(true)));
    socket.once('error', () => resolve(false));
  });
}

/** min, median and max of the finite values, or null. */
export function summary(list) {
  const sorted = list.filter((value) => Number.isFinite(value)).sort((a, b) => a - b);
  if (sorted.length === 0) return null;
  return { min: sorted[0], median: sorted[Math.floor((sorted.length - 1) / 2)], max: sorted.at(-1), n: sorted.length };
}
