import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { invokeDriverPath } from './invokeRelay.mjs';

/** The tool that prints the served policies: $QUORVEL_PAGE_POLICY, else beside quorvel-invoke. */
export function pagePolicyToolPath() {
  return (
    process.env.QUORVEL_PAGE_POLICY ?? resolve(dirname(invokeDriverPath()), 'quorvel-page-policy')
  );
}

let served = null;

/**
 * The content-security policies of the desktop shell, read from the program's own asset server
 * through quorvel-page-policy, so that the browser suite runs under the policy the program sends:
 * `pages`, the policy of each HTML page of the embedded UI with its script hashes, by request
 * path ("/index.html"); `policy`, the policy without script hashes.
 */
export function servedPolicies(path = pagePolicyToolPath()) {
  if (served === null) {
    if (!existsSync(path))
      throw new Error(`quorvel-page-policy not found at ${path}; build it first`);
    served = JSON.parse(execFileSync(path, { encoding: 'utf8' }));
  }
  return served;
}
