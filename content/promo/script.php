Hello from the picture book's sample endpoint.
