/** The engine's fixed loopback port. */
export const ENGINE_PORT = 47821;

export type ShellInvoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

/** What the desktop shell places into the pages of its window. */
export interface ShellBridge {
  invoke: ShellInvoke;
}

declare global {
  interface Window {
    shellBridge?: ShellBridge;
  }
}

export function hasShellBridge(): boolean {
  return typeof window !== 'undefined' && window.shellBridge != null;
}

/** The shell's command operation; fails outside the desktop shell. */
export function shellInvoke(): ShellInvoke {
  const bridge = typeof window !== 'undefined' ? window.shellBridge : undefined;
  if (!bridge) throw new Error('This page is not running inside the desktop shell.');
  return (command, args) => bridge.invoke(command, args);
}
