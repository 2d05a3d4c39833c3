// Finding things on a drive folder the agent lays out, for the browser tests and the soak.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

// The folder under `root` that holds the file `name`, searched depth first; null when none does.
export function folderHolding(root, name) {
  for (const entry of readdirSync(root, { withFileTypes: true })) {
    if (entry.isFile() && entry.name === name) return root;
    if (entry.isDirectory()) {
      const found = folderHolding(join(root, entry.name), name);
      if (found) return found;
    }
  }
  return null;
}

// The folder named `name` under `root`, searched depth first; null when there is none.
export function folderNamed(root, name) {
  for (const entry of readdirSync(root, { withFileTypes: true })) {
    if (!entry.isDirectory()) continue;
    if (entry.name === name) return join(root, entry.name);
    const found = folderNamed(join(root, entry.name), name);
    if (found) return found;
  }
  return null;
}
