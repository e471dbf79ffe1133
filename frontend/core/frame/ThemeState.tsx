import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { applyAppearance, readStoredDensity, readStoredTheme, storeAppearance, type Density, type Theme } from './theme';

interface ThemeState {
  theme: Theme;
  compactMode: Density;
  setTheme: (theme: Theme) => void;
  setCompactMode: (density: Density) => void;
  toggleTheme: () => void;
  toggleCompactMode: () => void;
}

const ThemeContext = createContext<ThemeState | null>(null);

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setTheme] = useState<Theme>(readStoredTheme);
  const [compactMode, setCompactMode] = useState<Density>(readStoredDensity);

  // Stored only once the user changes something: until then the system preference keeps deciding.
  const initial = useRef({ theme, compactMode });
  const changed = useRef(false);
  useEffect(() => {
    applyAppearance(theme, compactMode);
    changed.current ||= theme !== initial.current.theme || compactMode !== initial.current.compactMode;
    if (changed.current) storeAppearance(theme, compactMode);
  }, [theme, compactMode]);

  const toggleTheme = useCallback(() => setTheme((t) => (t === 'dark' ? 'light' : 'dark')), []);
  const toggleCompactMode = useCallback(() => setCompactMode((d) => (d === 'compact' ? 'normal' : 'compact')), []);
  const value = useMemo(
    () => ({ theme, compactMode, setTheme, setCompactMode, toggleTheme, toggleCompactMode }),
    [theme, compactMode, toggleTheme, toggleCompactMode],
  );
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeState {
  const value = useContext(ThemeContext);
  if (!value) throw new Error('useTheme must be used inside ThemeProvider');
  return value;
}
