import { AlignJustify, Moon, Palette, Rows3, Sun } from 'lucide-react';
import { Menu, MenuCheckItem, MenuContent, MenuItem, MenuLabel, MenuSeparator, MenuTrigger } from '@/core/ui/Menu';
import { useTheme } from './ThemeState';

const iconButton = 'inline-flex h-9 w-9 items-center justify-center rounded-md text-foreground/80 hover:bg-muted';

export function ThemeControls() {
  const { theme, compactMode, setTheme, setCompactMode, toggleTheme, toggleCompactMode } = useTheme();
  const dark = theme === 'dark';
  const compact = compactMode === 'compact';
  return (
    <>
      <button
        type="button"
        className={iconButton}
        onClick={toggleTheme}
        aria-label={dark ? 'Switch to light mode' : 'Switch to dark mode'}
        title={dark ? 'Light mode' : 'Dark mode'}
      >
        {dark ? <Sun className="h-4 w-4" aria-hidden="true" /> : <Moon className="h-4 w-4" aria-hidden="true" />}
      </button>
      <button
        type="button"
        className={iconButton}
        onClick={toggleCompactMode}
        aria-label={compact ? 'Switch to normal density' : 'Switch to compact density'}
        title={compact ? 'Normal density' : 'Compact density'}
      >
        {compact ? <AlignJustify className="h-4 w-4" aria-hidden="true" /> : <Rows3 className="h-4 w-4" aria-hidden="true" />}
      </button>
      <Menu>
        <MenuTrigger asChild>
          <button type="button" className={iconButton} aria-label="Theme Settings" title="Theme Settings">
            <Palette className="h-4 w-4" aria-hidden="true" />
          </button>
        </MenuTrigger>
        <MenuContent className="w-56">
          <MenuLabel>Theme Settings</MenuLabel>
          <MenuSeparator />
          <MenuLabel className="text-xs font-medium text-muted-foreground">Appearance</MenuLabel>
          <MenuCheckItem checked={!dark} onSelect={() => setTheme('light')}>
            Light
          </MenuCheckItem>
          <MenuCheckItem checked={dark} onSelect={() => setTheme('dark')}>
            Dark
          </MenuCheckItem>
          <MenuSeparator />
          <MenuLabel className="text-xs font-medium text-muted-foreground">Density</MenuLabel>
          <MenuCheckItem checked={!compact} onSelect={() => setCompactMode('normal')}>
            Normal
          </MenuCheckItem>
          <MenuCheckItem checked={compact} onSelect={() => setCompactMode('compact')}>
            Compact
          </MenuCheckItem>
          <MenuSeparator />
          <MenuItem onSelect={toggleTheme}>{dark ? 'Toggle Light Mode' : 'Toggle Dark Mode'}</MenuItem>
          <MenuItem onSelect={toggleCompactMode}>{compact ? 'Toggle Normal Mode' : 'Toggle Compact Mode'}</MenuItem>
        </MenuContent>
      </Menu>
    </>
  );
}
