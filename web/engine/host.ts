import { browserAdapter, type Adapter } from './adapter';
import { hasShellBridge } from './bridge';

/** Picks the host once at start; the desktop code is fetched only inside the shell. */
export async function selectAdapter(): Promise<Adapter> {
  if (hasShellBridge()) {
    const { desktopAdapter } = await import('./desktop');
    return desktopAdapter();
  }
  return browserAdapter();
}
