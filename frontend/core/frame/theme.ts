// Light/dark and density preferences of the frame, kept in local storage.

export const THEME_KEY = 'clickup-theme';
export const DENSITY_KEY = 'clickup-compact-mode';

export type Theme = 'light' | 'dark';
export type Density = 'normal' | 'compact';

/** A stored theme wins only when it is one we know; otherwise the system preference decides. */
export function resolveTheme(stored: string | null | undefined, systemPrefersDark: boolean): Theme {
  if (stored === 'light' || stored === 'dark') return stored;
  return systemPrefersDark ? 'dark' : 'light';
}

export function resolveDensity(stored: string | null | undefined): Density {
  return stored === 'compact' ? 'compact' : 'normal';
}

function safeGet(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia?.('(prefers-color-scheme: dark)').matches ?? false;
  } catch {
    return false;
  }
}

export function readStoredTheme(): Theme {
  return resolveTheme(safeGet(THEME_KEY), systemPrefersDark());
}

export function readStoredDensity(): Density {
  return resolveDensity(safeGet(DENSITY_KEY));
}

/** Puts the classes "light"/"dark" and "compact" on the document root. */
export function applyAppearance(theme: Theme, density: Density, root: HTMLElement = document.documentElement): void {
  root.classList.remove(theme === 'dark' ? 'light' : 'dark');
  root.classList.add(theme);
  root.classList.toggle('compact', density === 'compact');
}

/** Stores both keys (storage failures are ignored). */
export function storeAppearance(theme: Theme, density: Density): void {
  try {
    window.localStorage.setItem(THEME_KEY, theme);
    window.localStorage.setItem(DENSITY_KEY, density);
  } catch {
    /* private mode or full storage: the choice lasts for this page only */
  }
}
