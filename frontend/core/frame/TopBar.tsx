import { useUnreadCount } from './useUnreadCount';
import { useNavigate } from 'react-router';
import { Bell, Menu as MenuIcon, Plus, Search, Sparkles } from 'lucide-react';
import { useAuth } from '@/core/auth/AuthState';
import { ASSISTANT_URL } from '@/core/config';
import { Button } from '@/core/ui';
import { assistantUrl, storedAccessToken } from './assistantLink';
import { QUICK_ACTIONS } from './commands';
import { openPalette } from './KeyboardShortcuts';
import { PortfolioSwitcher } from './PortfolioSwitcher';
import { useSidebar } from './SidebarState';
import { ThemeControls } from './ThemeControls';
import { UserMenu } from './UserMenu';

function openAssistant() {
  let token: string | null = null;
  try {
    token = storedAccessToken(window.localStorage);
  } catch {
    token = null;
  }
  window.open(assistantUrl(ASSISTANT_URL, token), '_blank', 'noopener,noreferrer');
}

export function TopBar() {
  const { isAuthenticated } = useAuth();
  const { isNarrow, toggle } = useSidebar();
  const navigate = useNavigate();
  const unread = useUnreadCount();

  if (!isAuthenticated) {
    return (
      <header className="flex h-14 items-center justify-end gap-2 border-b border-border px-4 md:px-6">
        <Button variant="ghost" size="sm" onClick={() => navigate('/login')}>
          Sign In
        </Button>
        <Button size="sm" onClick={() => navigate('/signup')}>
          Get Started
        </Button>
      </header>
    );
  }

  return (
    <header className="sticky top-0 z-30 flex h-14 items-center gap-2 border-b border-border bg-background/95 px-3 backdrop-blur md:px-4">
      {isNarrow ? (
        <button
          type="button"
          onClick={toggle}
          className="inline-flex h-9 w-9 items-center justify-center rounded-md hover:bg-muted"
          aria-label="Toggle sidebar"
        >
          <MenuIcon className="h-5 w-5" aria-hidden="true" />
        </button>
      ) : null}
      {/* Five buttons fit only on wide windows; narrower, one "New" opens the palette's create actions. */}
      <div className="hidden items-center gap-1 2xl:flex" aria-label="Quick actions" role="group">
        {QUICK_ACTIONS.map((action) => (
          <Button key={action.label} variant="ghost" size="sm" onClick={() => navigate(action.to)}>
            <Plus className="h-3.5 w-3.5" aria-hidden="true" />
            {action.label}
          </Button>
        ))}
      </div>
      <Button
        variant="ghost"
        size="sm"
        className="shrink-0 2xl:hidden"
        aria-label="New"
        aria-keyshortcuts="Alt+N"
        onClick={() => openPalette('new ')}
      >
        <Plus className="h-3.5 w-3.5" aria-hidden="true" />
        {/* On a phone-narrow window the icons alone fit, so the user menu stays on screen. */}
        <span className="hidden sm:inline">New</span>
      </Button>
      <div className="ml-auto flex min-w-0 items-center gap-1">
        <Button variant="outline" size="sm" aria-label="Search" aria-keyshortcuts="Control+K" onClick={() => openPalette('')}>
          <Search className="h-4 w-4" aria-hidden="true" />
          <span className="hidden sm:inline">Search</span>
          <kbd className="hidden rounded border border-border px-1 font-mono text-[10px] text-muted-foreground 2xl:inline">
            Ctrl K
          </kbd>
        </Button>
        <PortfolioSwitcher />
        {ASSISTANT_URL ? (
          <Button variant="outline" size="sm" onClick={openAssistant}>
            <Sparkles className="h-4 w-4 text-primary" aria-hidden="true" />
            <span className="hidden sm:inline">Try Vessra AI</span>
          </Button>
        ) : null}
        <ThemeControls />
        <button
          type="button"
          title="Notifications"
          aria-label={unread ? `Notifications, ${unread} unread` : 'Notifications'}
          onClick={() => navigate('/notifications')}
          className="relative inline-flex h-9 w-9 items-center justify-center rounded-md text-foreground/80 hover:bg-muted"
        >
          <Bell className="h-4 w-4" aria-hidden="true" />
          {unread ? (
            <span
              className="absolute -right-0.5 -top-0.5 min-w-[1.1rem] rounded-full bg-red-600 px-1 text-center text-[0.65rem] font-semibold leading-[1.1rem] text-white"
              aria-hidden="true"
              data-testid="unread-count"
            >
              {unread > 99 ? '99+' : unread}
            </span>
          ) : null}
        </button>
        <UserMenu />
      </div>
    </header>
  );
}
