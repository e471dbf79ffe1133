import { Card, CardContent, CardDescription, CardHeader, CardTitle } from '@/core/ui';

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

/** The issuing business as the payer sees it: name, logo, registration, contact and address. */
export default function PublicPortfolioCard({
  portfolio,
  name,
  logo,
}: {
  portfolio: Record<string, unknown>;
  name: string;
  logo: string;
}) {
  const website = text(portfolio.website_url);
  const place = [text(portfolio.address_city), text(portfolio.address_province)].filter(Boolean).join(', ');
  return (
    <Card>
      <CardHeader className="flex-row items-center gap-4">
        {logo ? <img src={logo} alt={`${name} logo`} className="h-12 w-12 rounded object-contain" /> : null}
        <div>
          <CardTitle>{name}</CardTitle>
          <CardDescription>Public invoice payment</CardDescription>
        </div>
      </CardHeader>
      <CardContent className="grid gap-4 text-sm sm:grid-cols-3">
        <div>
          <p className="font-medium">Company</p>
          <p>{text(portfolio.name)}</p>
          {portfolio.registration_number ? <p>Reg: {text(portfolio.registration_number)}</p> : null}
          {portfolio.tax_number ? <p>Tax: {text(portfolio.tax_number)}</p> : null}
        </div>
        <div>
          <p className="font-medium">Contact</p>
          {portfolio.email ? <p>Email: {text(portfolio.email)}</p> : null}
          {portfolio.phone_number ? <p>Phone: {text(portfolio.phone_number)}</p> : null}
          {website ? (
            <p>
              Website:{' '}
              <a className="text-primary underline" href={website} target="_blank" rel="noreferrer">
                {website}
              </a>
            </p>
          ) : null}
        </div>
        <div>
          <p className="font-medium">Address</p>
          {[text(portfolio.address_street), place, text(portfolio.address_postal_code), text(portfolio.address_country)]
            .filter(Boolean)
            .map((line) => (
              <p key={line}>{line}</p>
            ))}
        </div>
        {portfolio.payment_instructions ? (
          <div className="sm:col-span-3">
            <p className="font-medium">Payment instructions</p>
            <p className="whitespace-pre-line">{text(portfolio.payment_instructions)}</p>
          </div>
        ) : null}
      </CardContent>
    </Card>
  );
}
