// Starting the agent's processes (the agent, the sandbox provider, the demo) for the soak and
// the measurement scripts.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

// A port nothing listens on now: the system picks it.
export function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts `binary` with `args`. `up` resolves with the match once its output matches `ready`,
// and rejects with what it wrote on stderr when it ends first or two minutes pass.
// `onOutput(chunk)` sees everything it writes.
export function startProcess(binary, args, ready, name, onOutput = () => {}) {
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  const log = [];
  child.stderr.on('data', (chunk) => {
    log.push(chunk.toString());
    onOutput(chunk);
  });
  child.stdout.on('data', (chunk) => onOutput(chunk));
  const up = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${name} did not start: ${log.join('')}`)), 120000);
    child.stdout.on('data', (chunk) => {
      out += chunk.toString();
      const match = out.match(ready);
      if (match) {
        clearTimeout(timer);
        resolve(match);
      }
    });
    child.on('exit', (code) => reject(new Error(`${name} ended (${code}): ${log.join('')}`)));
  });
  up.catch(() => {});
  return { child, up, output: () => out, log };
}

// Resolves once `child` has ended.
export const exited = (child) =>
  child.exitCode !== null || child.signalCode !== null
    ? Promise.resolve()
    : new Promise((resolve) => child.once('exit', resolve));
