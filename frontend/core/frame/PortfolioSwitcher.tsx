import { useState } from 'react';
import { Building2, Check, ChevronDown } from 'lucide-react';
import { portfolioLogoUrl } from '@/core/api';
import { useAuth, type Portfolio } from '@/core/auth/AuthState';
import { cn } from '@/core/ui';
import { Menu, MenuContent, MenuItem, MenuLabel, MenuSeparator, MenuTrigger } from '@/core/ui/Menu';

// Portfolios whose logo failed to load keep the generic icon until the page reloads.
const failedLogos = new Set<string>();

function PortfolioLogo({ portfolio, className }: { portfolio: Portfolio; className?: string }) {
  const key = String(portfolio.id);
  const [, rerender] = useState(0);
  const src = portfolioLogoUrl(portfolio);
  if (!src || failedLogos.has(key)) {
    return <Building2 className={cn('h-5 w-5 shrink-0 text-muted-foreground', className)} aria-hidden="true" />;
  }
  return (
    <img
      src={src}
      alt=""
      className={cn('h-5 w-5 shrink-0 rounded object-contain', className)}
      onError={() => {
        failedLogos.add(key);
        rerender((n) => n + 1);
      }}
    />
  );
}

export const portfolioName = (p: Portfolio | null | undefined) => p?.trading_name || p?.name || '';
const describe = (p: Portfolio) => [p.industry || 'Business', p.role].filter(Boolean).join(' • ');

export function PortfolioSwitcher() {
  const { currentPortfolio: portfolio, availablePortfolios, switchPortfolio } = useAuth();
  if (!portfolio) return null;
  const several = availablePortfolios.length > 1;

  return (
    <Menu>
      <MenuTrigger asChild>
        <button
          type="button"
          className="flex min-w-0 max-w-[120px] items-center gap-2 rounded-md border border-border px-2.5 py-1.5 text-sm hover:bg-muted sm:max-w-[220px]"
          aria-label="Portfolio"
          data-testid="portfolio-switcher"
        >
          <PortfolioLogo portfolio={portfolio} />
          <span className="truncate font-medium">{portfolioName(portfolio)}</span>
          <ChevronDown className="h-4 w-4 shrink-0 opacity-60" aria-hidden="true" />
        </button>
      </MenuTrigger>
      <MenuContent align="start" className="w-72">
        <MenuLabel>{several ? 'Switch Portfolio' : 'Portfolio Info'}</MenuLabel>
        <MenuSeparator />
        {several ? (
          availablePortfolios.map((entry) => {
            const current = String(entry.id) === String(portfolio.id);
            return (
              <MenuItem
                key={String(entry.id)}
                onSelect={() => switchPortfolio(entry)}
                aria-current={current ? 'true' : undefined}
              >
                <PortfolioLogo portfolio={entry} />
                <span className="min-w-0 flex-1">
                  <span className="block truncate font-medium">{portfolioName(entry)}</span>
                  <span className="block truncate text-xs text-muted-foreground">{describe(entry)}</span>
                </span>
                {current ? <Check className="h-4 w-4 text-primary" aria-label="Current portfolio" /> : null}
              </MenuItem>
            );
          })
        ) : (
          <div className="flex items-center gap-2 px-2 py-1.5 text-sm">
            <PortfolioLogo portfolio={portfolio} />
            <span className="min-w-0 flex-1">
              <span className="block truncate font-medium">{portfolioName(portfolio)}</span>
              <span className="block truncate text-xs text-muted-foreground">{describe(portfolio)}</span>
            </span>
          </div>
        )}
      </MenuContent>
    </Menu>
  );
}
