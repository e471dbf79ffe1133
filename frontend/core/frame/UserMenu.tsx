import { useNavigate } from 'react-router';
import { useAuth } from '@/core/auth/AuthState';
import { Menu, MenuContent, MenuItem, MenuLabel, MenuSeparator, MenuTrigger } from '@/core/ui/Menu';
import { portfolioName } from './PortfolioSwitcher';
import { UserAvatar } from './UserAvatar';

export function UserMenu() {
  const { user, currentPortfolio: portfolio, logout } = useAuth();
  const navigate = useNavigate();
  const fullName = `${user?.first_name ?? ''} ${user?.last_name ?? ''}`.trim();
  const portfolioLine = [portfolioName(portfolio), portfolio?.role].filter(Boolean).join(' • ');
  return (
    <Menu>
      <MenuTrigger asChild>
        <button
          type="button"
          className="flex shrink-0 items-center gap-2 rounded-md px-1.5 py-1 hover:bg-muted"
          aria-label="User menu"
        >
          <UserAvatar user={user} />
          <span className="hidden text-sm font-medium sm:inline">{user?.first_name}</span>
        </button>
      </MenuTrigger>
      <MenuContent className="w-64">
        <MenuLabel className="font-normal">
          <span className="block text-sm font-semibold">{fullName}</span>
          <span className="block truncate text-xs text-muted-foreground">{user?.email}</span>
          {portfolioLine ? <span className="block truncate text-xs text-muted-foreground">{portfolioLine}</span> : null}
        </MenuLabel>
        <MenuSeparator />
        <MenuItem onSelect={() => navigate('/settings/profile')}>Profile</MenuItem>
        <MenuItem onSelect={() => navigate('/settings/permissions')}>Settings</MenuItem>
        <MenuSeparator />
        <MenuItem onSelect={() => logout()}>Logout</MenuItem>
      </MenuContent>
    </Menu>
  );
}
